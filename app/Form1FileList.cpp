// The main window's file list procedures: each reads its controls and calls into filelist/.
#include "app/Form1.h"

#include <QPushButton>

void Form1::connectFileListEvents()
{
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
}

void Form1::PushButton1_Click() {}
void Form1::PushButton3_Click() {}
void Form1::PushButton7_Click() {}
void Form1::PushButton8_Click() {}
