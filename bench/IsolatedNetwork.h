#pragma once
// A benchmark that binds the building-automation channel's ports runs in a network namespace of
// its own where one can be made, so nothing else on the host hears it or takes its datagrams.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Runs this program again in a network namespace of its own with the loopback up; false when
// none can be made (it then runs on the host).
inline void IsolateNetwork(char** argv)
{
    if (std::getenv("KELONET_BENCH_NETNS")) {
        if (std::system("ip link set lo up") != 0)
            std::fprintf(stderr, "note: the loopback interface could not be brought up\n");
        return;
    }
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
        std::printf("note: no network namespace can be made here; the host's ports are used\n");
        return;
    }
    char self[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    setenv("KELONET_BENCH_NETNS", "1", 1);
    std::vector<char*> words{const_cast<char*>("unshare"), const_cast<char*>("-rn"), self};
    for (char** arg = argv + 1; *arg; ++arg)
        words.push_back(*arg);
    words.push_back(nullptr);
    execvp("unshare", words.data());
}

// For a benchmark that sets up links and addresses of its own: IsolateNetwork, and false (said)
// where no namespace could be made, so that the host is never changed.
inline bool IsolateNetworkOrSkip(char** argv)
{
    IsolateNetwork(argv);
    if (std::getenv("KELONET_BENCH_NETNS"))
        return true;
    std::printf("SKIPPED: the flood runs only in a network namespace of its own\n");
    return false;
}
