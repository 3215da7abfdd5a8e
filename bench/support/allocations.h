#pragma once
// Heap allocations counted by the benchmarks' replacement of the global operator new (one
// definition for the whole benchmark program, in allocations.cpp).


namespace bench {

// Every call of the global operator new so far.
long allocations();

}  // namespace bench
