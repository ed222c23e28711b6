#include "binding/property_arena.h"

#include <cstring>

#include "binding/shared_empties.h"
#include "core/memory.h"

namespace Vorn {

PropertyArena::PropertyArena() noexcept : buckets_(initialBuckets_) {}

PropertyArena::~PropertyArena()
{
    // The pool goes as a whole after this body; only the texts' own storage needs freeing here.
    for (uint32_t index = 0; index < bucketCount_; ++index) {
        for (InternedKey* entry = buckets_[index]; entry != nullptr;) {
            InternedKey* const next = entry->next_;
            entry->~InternedKey();
            entry = next;
        }
    }
    if (buckets_ != initialBuckets_) {
        MemFree(buckets_);
    }
}

InternedKey* PropertyArena::Find(const BindingKey& key) const noexcept
{
    const std::string_view text = key.GetText();
    for (InternedKey* entry = buckets_[key.GetHash() & (bucketCount_ - 1)]; entry != nullptr; entry = entry->next_) {
        if (entry->hash_ == key.GetHash() && entry->GetView() == text) {
            return entry;
        }
    }
    return nullptr;
}

InternedKey* PropertyArena::Intern(const BindingKey& key)
{
    if (key.IsEmpty()) {
        return &SharedEmptyKey;
    }
    if (InternedKey* entry = Find(key)) {
        ++entry->count_;
        return entry;
    }
    return Insert(std::string(key.GetText()), key.GetHash());
}

InternedKey* PropertyArena::InternHashed(std::string&& text, uint32_t hash)
{
    if (text.empty()) {
        return &SharedEmptyKey;
    }
    if (InternedKey* entry = Find(BindingKey::PreHashed(text, hash))) {
        ++entry->count_;
        return entry;
    }
    return Insert(std::move(text), hash);
}

InternedKey* PropertyArena::AddReference(InternedKey* entry) noexcept
{
    if (entry != &SharedEmptyKey) {
        ++entry->count_;
    }
    return entry;
}

InternedKey* PropertyArena::Insert(std::string&& text, uint32_t hash)
{
    InternedKey* const entry = Create<InternedKey>();
    entry->text_ = std::move(text);
    entry->hash_ = hash;
    entry->count_ = 1;  // the caller's reference
    if (entryCount_ + 1 > bucketCount_) {
        Grow();
    }
    InternedKey*& head = buckets_[hash & (bucketCount_ - 1)];
    entry->next_ = head;
    head = entry;
    ++entryCount_;
    return entry;
}

void PropertyArena::Grow()
{
    const uint32_t count = bucketCount_ * 2;
    auto** const buckets = static_cast<InternedKey**>(MemAlloc(sizeof(InternedKey*) * count));
    if (buckets == nullptr) {
        return;  // chains just grow longer; lookups stay correct
    }
    std::memset(buckets, 0, sizeof(InternedKey*) * count);
    for (uint32_t index = 0; index < bucketCount_; ++index) {
        for (InternedKey* entry = buckets_[index]; entry != nullptr;) {
            InternedKey* const next = entry->next_;
            InternedKey*& head = buckets[entry->hash_ & (count - 1)];
            entry->next_ = head;
            head = entry;
            entry = next;
        }
    }
    if (buckets_ != initialBuckets_) {
        MemFree(buckets_);
    }
    buckets_ = buckets;
    bucketCount_ = count;
}

void PropertyArena::Release(InternedKey* entry) noexcept
{
    if (entry == &SharedEmptyKey || --entry->count_ != 0) {
        return;
    }
    InternedKey** link = &buckets_[entry->hash_ & (bucketCount_ - 1)];
    while (*link != entry) {
        link = &(*link)->next_;
    }
    *link = entry->next_;
    --entryCount_;
    Destroy(entry);
}

uint32_t PropertyArena::ReferenceCount(std::string_view text) const noexcept
{
    const BindingKey key(text);
    if (key.IsEmpty()) {
        return 0;
    }
    const InternedKey* entry = Find(key);
    return entry != nullptr ? entry->count_ : 0;
}

}  // namespace Vorn
