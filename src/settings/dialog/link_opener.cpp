/*
 * Checks label text for a web address and hands an accepted one to xdg-open in a child process,
 * which a detached thread reaps.
 */
#include "settings/dialog/link_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

extern char** environ;

namespace orvel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

} // namespace

std::optional<std::string> LinkTarget(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Any space, tab, control byte or DEL left inside the trimmed text refuses it; bytes from 0x80
    // up pass.
    bool unsafe = std::any_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7F;
    });
    if (unsafe) return std::nullopt;
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(text, scheme) && text.size() > scheme.size()) return std::string(text);
    if (StartsWithNoCase(text, "www.") && text.size() > 4) return "https://" + std::string(text);
    return std::nullopt;
}

pid_t SpawnLinkOpener(const std::string& opener, const std::string& address) {
    std::string program = opener;
    std::string argument = address;
    // The copies supply the writable char pointers that argv needs.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    // posix_spawnp reports failure through its return value, and pid is not used in that case.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void OpenLink(std::string_view text) {
    std::optional<std::string> address = LinkTarget(text);
    if (!address) return;
    pid_t pid = SpawnLinkOpener("xdg-open", *address);
    if (pid <= 0) return;
    // The dialog keeps running while the browser starts; a detached waiter
    // keeps the finished opener from lingering as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

} // namespace orvel
