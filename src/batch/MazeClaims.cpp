// SPDX-License-Identifier: MIT
#include "MazeClaims.h"

#include "Exceptions.h"
#include "Messages.h"

#include <new>

namespace tessarin::batch {

// Gives a maze and its key matching names, and takes a placed pair back. Place draws candidates
// from one counter per base name, so a rejected candidate is not offered again and later mazes go
// on after it. The maze is claimed before its key; when the key's name is taken, both start over
// with the next number.
std::string UniqueNames::Claim(const std::string& name) {
    const std::uint64_t times = ++FTimesClaimed[name];
    if (times == 1)
        return name;
    // The number goes before the last dot, or at the end without one: the third claim of
    // "maze7.jpg" gives "maze7-3.jpg".
    const std::string::size_type dot = name.rfind('.');
    const std::string::size_type stemLength = dot == std::string::npos ? name.size() : dot;
    return name.substr(0, stemLength) + "-" + std::to_string(times) + name.substr(stemLength);
}

std::string AnswerFileName(const std::string& mazeFileName) {
    const std::string::size_type dot = mazeFileName.rfind('.');
    const std::string::size_type stemLength = dot == std::string::npos ? mazeFileName.size() : dot;
    return mazeFileName.substr(0, stemLength) + "-answer" + mazeFileName.substr(stemLength);
}

std::string MazeClaims::ClaimFirstFree(const std::string& base, PendingFile& file) {
    for (;;) {
        const std::string name = FNames.Claim(base);
        // Reserved names are tested first, so one kept for another file is never claimed on the
        // disk.
        if (!FReserved.contains(name) && !FReserved.contains(AnswerFileName(name)) &&
            file.Claim(name, FDirectory.PathOf(name)))
            return name;
    }
}

MazeFiles MazeClaims::Place(const std::string& base, MazeFiles files) {
    for (;;) {
        const std::string name = ClaimFirstFree(base, *files.Maze);
        if (!files.Answer)
            return files;
        const std::string answerName = AnswerFileName(name);
        bool claimed = false;
        try {
            claimed = files.Answer->Claim(answerName, FDirectory.PathOf(answerName));
        } catch (...) {
            // The maze already has its name here and would otherwise stay behind without its key.
            FDirectory.RemovePlaced(name, *files.Maze);
            throw;
        }
        if (claimed)
            return files;
        // The key's name is someone else's: the maze gives its name back and moves on with it.
        files.Maze->Unclaim();
    }
}

void MazeClaims::TakeBack(const MazeFiles& placed, std::exception_ptr failure) const {
    std::string notRemoved;
    FailureReason reason;
    for (const std::optional<PendingFile>* file : {&placed.Maze, &placed.Answer}) {
        if (!*file)
            continue;
        // A failed removal is only noted, so the key is still tried after the maze's fails.
        try {
            FDirectory.RemovePlaced((*file)->Name(), **file);
        } catch (const Exception& error) {
            notRemoved += "; " + SaidMessage(error);
            reason = {SaidReason(error), error.Code()};
        }
    }
    if (notRemoved.empty())
        std::rethrow_exception(failure);
    // Rethrown to reach its message by type; the removal messages are then appended, with the last
    // failed removal's reason.
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        const std::string failedReason = SaidReason(error);
        throw Exception(SaidMessage(error) + (failedReason.empty() ? "" : ": " + failedReason) + notRemoved,
                        reason);
    } catch (const std::bad_alloc&) {
        throw Exception(SaidMessage(EOutOfMemory()) + notRemoved, reason);
    } catch (const std::exception& error) {
        throw Exception(error.what() + notRemoved, reason);
    }
}

} // namespace tessarin::batch
