// The unit that makes the benchmarks' precompiled header (bench_pch.h); it holds no code
// of its own.
