// One running game per data folder: an advisory lock on a file in the folder, held for the
// process's life.
#pragma once

#include <string>

namespace hop {

/// Two processes writing one store would each read a wallet the other is about to change; the
/// first to start takes the folder, a second one is refused. The lock is the kernel's (flock)
/// on "<folder>/instance.lock", so a killed process lets go of it by dying.
class DataFolderLock {
public:
    enum class Result {
        Held,         ///< this process holds the folder
        InUse,        ///< another process holds it
        Unavailable,  ///< no lock file can be made there (the reason says why)
    };
    /// Takes the lock of a folder for this process, letting go of a folder it held before; taking
    /// the folder it already holds succeeds.
    static Result acquire(const std::string& folder, std::string& reason);
    /// Lets go of the held folder (tests; a process that ends lets go by itself).
    static void release();
    /// The folder held, empty when none.
    static const std::string& getHeldFolder();
};

}  // namespace hop
