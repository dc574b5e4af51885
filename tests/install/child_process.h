#pragma once
// Runs a program to its end the way a player's shell would start it: in a folder of the test's
// choosing and with an environment the test spells out, so nothing of the build's own
// environment (its asset folder above all) helps the program along unseen.
#include <map>
#include <string>
#include <vector>

namespace install_test {

struct ChildResult {
    // The exit status, or -1 when the program could not start, was killed, or outlived the
    // generous limit every run has.
    int status = -1;
    // Standard output and standard error, interleaved as written.
    std::string output;
};

ChildResult runChild(const std::vector<std::string>& arguments, const std::string& workingDir,
                     const std::map<std::string, std::string>& environment);

// This process's environment with the named variables removed and others set.
std::map<std::string, std::string> currentEnvironment(const std::vector<std::string>& without,
                                                      const std::map<std::string, std::string>& with);

}  // namespace install_test
