#pragma once

#include <QtGlobal>

// One audio track of a source as the probe's report describes it; 0 where it does not say.
struct SourceAudio {
    qint32 kilobits = 0;
    int channels = 0;

    bool operator==(const SourceAudio&) const = default;
};
