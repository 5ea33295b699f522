#pragma once

// The register server under load: a PostgreSQL server of its own with 1,000,000 insured persons,
// orvela-registerd over it on the loopback interface, and 32 clients looking persons up by policy
// numbers of the three forms (and some numbers nobody has). Prints
//   register_server.lookups_per_s   look-ups a second with the clients asking as fast as they can
//   register_server.p99_ms          the 99th percentile of a look-up's time at 500 look-ups a second
//   register_server.p50_ms          its median
//   register_server.errors          look-ups that failed, in both runs
// Each run makes a fixed number of look-ups and stops. Returns the exit code.
int RunRegisterServerBench(void (*print)(const char*, double, const char*));
