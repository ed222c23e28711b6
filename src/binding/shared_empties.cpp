#include "binding/shared_empties.h"

#include "binding/binding_property.h"

// clang before 15 cannot evaluate libstdc++'s constexpr std::string at compile time; there the
// empties are built before every initialiser of default priority instead.
#if defined(__clang__) && __clang_major__ < 15
#define YEV_EMPTY_STORAGE __attribute__((init_priority(101)))
#else
#define YEV_EMPTY_STORAGE constinit
#endif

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

YEV_EMPTY_STORAGE NeverDestroyed<BindingProperty> emptyProperty;
YEV_EMPTY_STORAGE NeverDestroyed<std::string> emptyString;
YEV_EMPTY_STORAGE NeverDestroyed<std::vector<uint8_t>> emptyBlob;
YEV_EMPTY_STORAGE NeverDestroyed<InternedKey> emptyKey;

}  // namespace

constinit const BindingProperty& SharedEmptyProperty = emptyProperty.value;
constinit const std::string& SharedEmptyString = emptyString.value;
constinit const std::vector<uint8_t>& SharedEmptyBlob = emptyBlob.value;
constinit InternedKey& SharedEmptyKey = emptyKey.value;

}  // namespace Vorn
