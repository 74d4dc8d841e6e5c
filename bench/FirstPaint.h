#pragma once

class QWidget;

// Ends the process right after the window's first paint, so a launcher can time launch to first
// paint. With BENCH_MODE=idle it instead stays idle for a second and prints the peak resident
// memory (VmHWM, in kB) before ending.
void endAfterFirstPaint(QWidget& window);
