// The main window's conversion procedure: it calls into convert/.
#include "app/Form1.h"

#include <QPushButton>

void Form1::connectConvertEvents()
{
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
}

void Form1::PushButton2_Click() {}
