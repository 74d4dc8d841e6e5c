#include "convert/ConverterWait.h"

#include "common/TextNumbers.h"
#include "convert/ProgressDisplay.h"

int BarWait::probe(const Shell32::Command& command) { return Shell32::RunAndWait(command, m_bar); }

int BarWait::encode(const Shell32::Command& command)
{
    return Shell32::RunAndWaitWithProgress(command, &m_bar, m_bar.progressText(), TextNumbers::ToInt32(m_bar.progressValue()), 1);
}
