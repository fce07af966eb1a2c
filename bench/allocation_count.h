// Every C++ allocation of a benchmark program is counted (the replaced operator new lives in
// allocation_count.cpp), so a benchmark can show what one frame, call or interval allocates. Libraries'
// own allocators (FFmpeg's buffer pools, malloc in C code) are not counted.
#pragma once

namespace corvex::bench {

/// The number of C++ allocations this process has made so far.
long long Allocations();

}  // namespace corvex::bench
