/*
 * Tests what a function handler reports about the function it stands for. The accessors read names
 * and type records from the function record, so each test fills that record first and then asks
 * the handler. A lookup that finds nothing answers with an empty name or a null record.
 */
#include "binding/binding_function_handler.h"

#include <gtest/gtest.h>

#include "binding/binding_type_registry.h"
#include "binding/registry_test_support.h"

namespace Vorn {
namespace {

using Testing::CountingHandler;

TEST(BindingFunctionHandlerTest, AccessorsReadTheFunctionRecord)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* point = registry.RegisterType(8, "Point", Testing::kPointIdentity, false).GetRecord();
    BindingFunctionRecord* record = registry.AddFunction("F", 2);
    BindingFunctionBuilder::SetParameterType(record, 0, {BindingTypeCode::Struct, BindingTypeCode::None, point}, false);
    BindingFunctionBuilder::SetParameterType(record, 1, {BindingTypeCode::UInt64}, false);
    BindingFunctionBuilder(record, 0, false).AddParameter("where").AddParameter("count");
    // For a vector the record describes the element, so the result leads to point just as the
    // plain struct parameter does.
    record->returnType = {BindingTypeCode::Vector, BindingTypeCode::Struct, point};

    int destroyed = 0;
    const CountingHandler handler(record, &registry, destroyed);
    EXPECT_EQ(handler.GetFunctionRecord(), record);
    EXPECT_EQ(handler.GetRegistry(), &registry);
    EXPECT_STREQ(handler.GetParameterName(0), "where");
    EXPECT_STREQ(handler.GetParameterName(1), "count");
    EXPECT_EQ(handler.GetParameterTypeRecord(0), point);
    EXPECT_EQ(handler.GetParameterTypeRecord(1), nullptr) << "a scalar has no record";
    EXPECT_EQ(handler.GetResultTypeRecord(), point);
}

TEST(BindingFunctionHandlerTest, OutOfRangeIndicesAndMissingRecordsGiveEmptyResults)
{
    BindingTypeRegistry registry;
    const BindingTypeRecord* point = registry.RegisterType(8, "Point", Testing::kPointIdentity, false).GetRecord();
    BindingFunctionRecord* record = registry.AddFunction("F", 1);
    BindingFunctionBuilder::SetParameterType(record, 0, {BindingTypeCode::Struct, BindingTypeCode::None, point}, false);
    BindingFunctionBuilder(record, 0, false).AddParameter("only");

    int destroyed = 0;
    const CountingHandler handler(record, &registry, destroyed);
    // A handler can be built without a function record, so its accessors have to allow for that
    // before they use an index.
    const CountingHandler detached(nullptr, &registry, destroyed);
    // The last value is what -1 converts to, the largest size_t.
    for (const size_t index : {size_t{1}, size_t{2}, static_cast<size_t>(-1)}) {
        SCOPED_TRACE(index);
        // EXPECT_STREQ tells a null pointer from an empty string, so the name has to be a real
        // empty string.
        EXPECT_STREQ(handler.GetParameterName(index), "");
        EXPECT_EQ(handler.GetParameterTypeRecord(index), nullptr);
    }
    EXPECT_STREQ(detached.GetParameterName(0), "");
    EXPECT_EQ(detached.GetParameterTypeRecord(0), nullptr);
    EXPECT_EQ(detached.GetResultTypeRecord(), nullptr);
    EXPECT_EQ(handler.GetResultTypeRecord(), nullptr) << "no return type set";
}

}  // namespace
}  // namespace Vorn
