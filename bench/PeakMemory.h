#pragma once

// Peak resident memory of this process so far (VmHWM), in kB; -1 when it cannot be read.
long peakResidentKilobytes();
