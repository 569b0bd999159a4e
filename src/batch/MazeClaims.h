// SPDX-License-Identifier: MIT
// The names of a run's maze files: every name offered once, a maze and its answer key claimed
// as a pair of matching names, names kept for the run's other files, and a pair taken back.
#pragma once

#include "files/OutputFile.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace tessarin::batch {

// The names one run offers its files. A name met again gets "-2", "-3", ... before its ".jpg";
// a name found taken on the disk moves on the same way, so every name is offered once. One entry
// per distinct name asked for, not per file.
// Precondition: the names are clock names ("maze" + digits + ".jpg"), which never end in "-N.jpg".
class UniqueNames {
public:
    std::string Claim(const std::string& name);

private:
    std::unordered_map<std::string, std::uint64_t> FTimesClaimed;
};

// "-answer" before the name's ".jpg": the answer key's name beside its maze's.
std::string AnswerFileName(const std::string& mazeFileName);

// A maze's files: the maze, and its key when it has one; temporaries until they are claimed.
struct MazeFiles {
    std::optional<PendingFile> Maze;
    std::optional<PendingFile> Answer;
};

// The claims of one run in its output directory, which must outlive them.
class MazeClaims {
public:
    explicit MazeClaims(const OutputDirectory& directory) : FDirectory(directory) {}

    // A name another file of the run takes later (the book's, the manifest's): no maze or key
    // takes it, nor a maze whose key would.
    void Reserve(const std::string& name) { FReserved.insert(name); }

    // Gives the maze the first free name of `base`'s sequence whose key name is free as well, so
    // the pair keeps matching names, and the key that name. Raises what claiming raises; a maze
    // whose key then fails is removed again.
    MazeFiles Place(const std::string& base, MazeFiles files);

    // Removes a placed pair again after `failure` and passes the failure on; a removal that
    // fails is reported with it, never dropped.
    [[noreturn]] void TakeBack(const MazeFiles& placed, std::exception_ptr failure) const;

private:
    std::string ClaimFirstFree(const std::string& base, PendingFile& file);

    const OutputDirectory& FDirectory;
    UniqueNames FNames;
    std::set<std::string> FReserved;
};

} // namespace tessarin::batch
