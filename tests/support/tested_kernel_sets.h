#pragma once
// The kernel sets the kernel tests run: every set this processor runs
// (series::kernels::available()), then those built a second time with their
// intrinsics emulated in portable C (tests/CMakeLists.txt: add_emulated_kernel_set),
// so that each set is tested on every machine.

#include <cstdint>
#include <vector>

#include "series/engine/bulk_kernels.h"

namespace testing_support {

// The portable set first.
std::vector<const series::kernels::KernelSet*> testedKernelSets();

// Seeds the random stream of the emulations' models.
void seedEmulations(std::uint64_t seed);

}  // namespace testing_support
