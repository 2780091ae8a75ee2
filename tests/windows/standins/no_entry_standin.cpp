// A loadable library without the password entries.
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
    return 1;
}
