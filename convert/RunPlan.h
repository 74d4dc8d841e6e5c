#pragma once

#include "common/Failure.h"
#include "convert/SourceResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What a run is asked to do, as the window's choices or the command line's options give it.
struct RunRequest {
    QStringList sources; // each once, in list order
    bool saveToFolder = false;
    bool saveBesideSource = false;
    QString outputFolder;
    // The folder of each source's MP4 by index, where the sources do not share outputFolder (the
    // command line's mirrored folders); empty to use outputFolder for all.
    QStringList outputFolderOf;
    // "Skip files already converted": a source whose own whole MP4 is there is left alone.
    bool skipConverted = false;
    // A dry run writes nothing: the work folder is only checked and the reports stay in memory.
    bool dryRun = false;
    // "Move converted AVI files to the trash": each source whose whole MP4 is proven goes there.
    bool trashSources = false;
};

// What a run needs before its first source, made in one place for the window and the command
// line. A failed part of the set-up does not end the run: its sources then get results that say
// why, and each face tells the failure its own way.
struct RunPlan {
    QStringList sources;
    // The MP4 of each source, by index: named in list order before any job starts, so which job
    // reaches a source first does not decide which of two same-named clips gets " (2)", and a
    // re-run gives the same names, which leaving finished sources alone relies on.
    QStringList outputs;
    // With skipConverted: the sources whose own whole MP4 is there, under the name they keep.
    QHash<int, QString> proven;
    bool skipConverted = false;
    bool trashSources = false;

    QString converter; // empty when none was found
    std::optional<Failure> converterFailure;
    QString workFolder; // empty in a dry run, or when none could be prepared
    bool reportsInMemory = false;
    std::optional<Failure> workFolderFailure;

    // What the run reports for the source at index instead of converting it (its own whole MP4 is
    // there, or a file it cannot read holds the name); nothing to convert it.
    std::optional<SourceResult> leftAlone(int index) const;
};

// Reads the files the plan is made of (the MP4s already there, the converter, the work folder):
// for many sources it takes a while, so the window makes it on a thread of its own.
RunPlan makeRunPlan(const RunRequest& request);
