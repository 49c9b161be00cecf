#pragma once
// The bytes this test program holds on its heap through operator new, counted by its own
// operator new and delete: what a structure really costs, whatever it counts itself.
#include <cstddef>

std::size_t HeapBytes();
