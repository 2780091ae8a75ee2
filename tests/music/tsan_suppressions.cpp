// The synthesizer loads its sound font on OpenMP threads, whose barriers the
// thread checker cannot see; what the OpenMP runtime does for it is not ours
// to report.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libgomp.so.1\n";
}
