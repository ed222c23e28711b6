// Identities of the results that waits hand back; their readable names label the host's waits
// ("Wait: future<Vorn::MaybeType<Vorn::Failure, Vorn::BindingProperty>>").
#pragma once

#include "binding/binding_property.h"
#include "binding/failure.h"
#include "binding/maybe_type.h"
#include "binding/static_type_info.h"

VORN_STATIC_TYPE(MaybeFailureBindingProperty, Vorn::MaybeType<Vorn::Failure, Vorn::BindingProperty>);
VORN_STATIC_TYPE(MaybeFailureVoid, Vorn::MaybeType<Vorn::Failure, void>);
