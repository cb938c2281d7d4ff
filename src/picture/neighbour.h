// The picture model reaches the subsystems above it through one small
// interface per neighbour (the *_neighbour.h headers beside this one); each
// neighbour registers its implementation, tests register theirs.
#pragma once

#include "platform/core/registered.h"

// The registered implementation of one neighbour interface, or its default.
template <class Interface>
using Neighbour = Registered<Interface>;
