// The main window's conversion procedure: it hands the window's parts to convert/.
#include "app/ui/Form1.h"

#include "convert/ConversionRun.h"
#include "filelist/FileListModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// The option controls as the run reads them, at the moment it needs them.
class Form1Choices final : public RunChoices {
public:
    explicit Form1Choices(const Form1& form) : m_form(form) {}
    bool saveToFolderChosen() const override { return m_form.Option1->isChecked(); }
    bool saveBesideSourceChosen() const override { return m_form.Option2->isChecked(); }
    QString outputFolderText() const override { return m_form.Text1->text(); }
    int quality() const override { return m_form.Slider1->value(); }

private:
    const Form1& m_form;
};

} // namespace

void Form1::connectConvertEvents() { connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click); }

void Form1::PushButton2_Click()
{
    Form1Choices choices(*this);
    ConversionRun run({fileList(), *this, *this, choices, m_conversionRunning});
    run.run();
}
