// SeededStorage.cpp - a library with a thread-local variable, in the model
// SEEDED_TLS_MODEL names (the default global-dynamic model when it is not
// defined), for the check of thread storage in libraries loaded at run time.
#ifdef SEEDED_TLS_MODEL
#define SEEDED_TLS [[gnu::tls_model(SEEDED_TLS_MODEL)]]
#else
#define SEEDED_TLS
#endif

namespace {
SEEDED_TLS thread_local int tCount = 0;
}

extern "C" __attribute__((visibility("default"))) int seededStorageCount()
{
    return ++tCount;
}
