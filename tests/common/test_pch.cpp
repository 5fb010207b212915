// The unit that makes the test executables' precompiled header (common/test_pch.h); it
// holds no code of its own.
