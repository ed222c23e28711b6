#include "binding/shared_empties.h"

#include "binding/binding_property.h"

namespace Vorn {

namespace {

// Storage that is constant-initialised and whose destructor never runs, so the empties stay
// valid for static initialisers and exit-time destructors of any file.
template <typename T>
union NeverDestroyed {
    constexpr NeverDestroyed() : value() {}
    ~NeverDestroyed() {}
    T value;
};

constinit NeverDestroyed<BindingProperty> emptyProperty;
constinit NeverDestroyed<std::string> emptyString;
constinit NeverDestroyed<std::vector<uint8_t>> emptyBlob;
constinit NeverDestroyed<InternedKey> emptyKey;

}  // namespace

constinit const BindingProperty& SharedEmptyProperty = emptyProperty.value;
constinit const std::string& SharedEmptyString = emptyString.value;
constinit const std::vector<uint8_t>& SharedEmptyBlob = emptyBlob.value;
constinit InternedKey& SharedEmptyKey = emptyKey.value;

}  // namespace Vorn
