/*
 * Checks big-endian and little-endian loads of 1, 2, 4 and 8 bytes from an odd offset in one
 * buffer.
 */
#include "core/byte_order.h"

#include <gtest/gtest.h>

namespace Vorn {
namespace {

TEST(ByteOrder, LoadsEachWidthInEitherOrderFromAnyAddress)
{
    // The leading 0xFF belongs to no expected value, so a load that began one byte early would
    // show it.
    const uint8_t bytes[] = {0xFF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const uint8_t* const at = bytes + 1;  // not aligned
    EXPECT_EQ(LoadBigEndian<uint8_t>(at), 0x01u);
    EXPECT_EQ(LoadLittleEndian<uint8_t>(at), 0x01u);
    EXPECT_EQ(LoadBigEndian<uint16_t>(at), 0x0123u);
    EXPECT_EQ(LoadLittleEndian<uint16_t>(at), 0x2301u);
    EXPECT_EQ(LoadBigEndian<uint32_t>(at), 0x01234567u);
    EXPECT_EQ(LoadLittleEndian<uint32_t>(at), 0x67452301u);
    EXPECT_EQ(LoadBigEndian<uint64_t>(at), 0x0123456789ABCDEFu);
    EXPECT_EQ(LoadLittleEndian<uint64_t>(at), 0xEFCDAB8967452301u);
}

}  // namespace
}  // namespace Vorn
