#pragma once

#include <array>
#include <cstddef>

// What the user was doing when something failed, as the error dialog names it
// (procedureWords() in ErrorReport.h gives the words).
enum class Procedure {
    StartProgram,
    AddFiles,
    StartConverting,
    AddFolder,
    OpenHelp,
    ChooseOutputFolder,
    ClearList,
    LoadSamples,
    DropFiles,
    ChooseSaveToFolder,
    ChooseSaveBesideSource,
    TypeOutputFolder,
    MoveQualitySlider,
    ChooseSkipConverted,
    ChooseFilesAtOnce,
    ChooseTrashSource,
    LookThroughSubfolders,
    ReadBitrate,
    ConvertFromCommandLine,
};

// A numbered statement of a procedure: the error dialog's "step N" for a failure there. A report
// that users send names it, so a number stays with its statement from release to release.
struct Step {
    int number;
    friend constexpr bool operator==(Step, Step) = default;
};

// Procedures reached straight from an event without steps of their own report this one.
inline constexpr Step kNoStep{0};

// True when no two steps of a table share a number: every table below is checked with it, so a
// number given twice in one procedure does not compile.
template <std::size_t N>
constexpr bool stepsAreDistinct(const std::array<Step, N>& steps)
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (steps[i] == steps[j])
                return false;
    return true;
}

// "starting the program"
namespace StartProgramSteps {
inline constexpr Step ApplySkin{100};
inline constexpr Step ShowTitleAndIcon{102};
inline constexpr Step LoadHandPointer{106};
inline constexpr Step RecordSamples{110};
inline constexpr Step RecordSamplesAgain{130};
inline constexpr Step ShowQuality{132};
inline constexpr Step KeepNameColumnWidth{134};
inline constexpr Step SizeNameColumn{136};
inline constexpr Step ShowOutputFolder{138};
inline constexpr Step ShowSaveToFolder{140};
inline constexpr Step ShowSaveBesideSource{142};
inline constexpr Step EnableFolderChoice{146};
inline constexpr Step DisableFolderChoice{148};
inline constexpr Step RestoreKeptList{150};
inline constexpr Step RestoreWindowPlace{152};
inline constexpr Step ShowSkipConverted{154};
inline constexpr Step ShowFilesAtOnce{156};
inline constexpr Step ShowTrashSource{158};
inline constexpr std::array all{
    ApplySkin,           ShowTitleAndIcon, LoadHandPointer,    RecordSamples,     RecordSamplesAgain,   ShowQuality,
    KeepNameColumnWidth, SizeNameColumn,   ShowOutputFolder,   ShowSaveToFolder,  ShowSaveBesideSource, EnableFolderChoice,
    DisableFolderChoice, RestoreKeptList,  RestoreWindowPlace, ShowSkipConverted, ShowFilesAtOnce,      ShowTrashSource};
static_assert(stepsAreDistinct(all), "two steps of starting the program share a number");
} // namespace StartProgramSteps

// "Add AVI File(s)"
namespace AddFilesSteps {
inline constexpr Step NameDialog{108};
inline constexpr Step FilterDialog{110};
inline constexpr Step AskForFiles{112};
inline constexpr Step SplitChoice{116};
inline constexpr Step TakeSingleFile{120};
inline constexpr Step AddSingleFile{122};
inline constexpr Step JoinFolderAndName{136};
inline constexpr Step CollapseSeparators{138};
inline constexpr Step AddChosenFile{140};
inline constexpr std::array all{NameDialog,    FilterDialog,      AskForFiles,        SplitChoice,  TakeSingleFile,
                                AddSingleFile, JoinFolderAndName, CollapseSeparators, AddChosenFile};
static_assert(stepsAreDistinct(all), "two steps of adding files share a number");
} // namespace AddFilesSteps

// "Add All AVI File(s) In Folder"; its walk through the folder tree also numbers the steps of
// dropping folders on the list and of the command line's folders.
namespace AddFolderSteps {
inline constexpr Step ChooseExtension{100};
inline constexpr Step StoreExtension{104};
inline constexpr Step AskForFolder{106};
inline constexpr Step ShowBusyPointer{114};
inline constexpr Step StartFolderList{116};
inline constexpr Step ReadFolderFiles{124};
inline constexpr Step NameFile{130};
inline constexpr Step CheckFileIsPlain{132};
inline constexpr Step AddFoundFile{134};
inline constexpr Step ShowDefaultPointer{138};
inline constexpr Step StoreChosenFolder{334};
inline constexpr std::array all{ChooseExtension, StoreExtension,     AskForFolder,     ShowBusyPointer,
                                StartFolderList, ReadFolderFiles,    NameFile,         CheckFileIsPlain,
                                AddFoundFile,    ShowDefaultPointer, StoreChosenFolder};
static_assert(stepsAreDistinct(all), "two steps of adding a folder share a number");
} // namespace AddFolderSteps

// "looking through the subfolders of a folder"
namespace SubfolderSteps {
inline constexpr Step ExamineFolder{150};
inline constexpr std::array all{ExamineFolder};
} // namespace SubfolderSteps

// "Load Sample/Example Files"
namespace LoadSamplesSteps {
inline constexpr Step LoadSamples{100};
inline constexpr std::array all{LoadSamples};
} // namespace LoadSamplesSteps

// "Clear List"
namespace ClearListSteps {
inline constexpr Step ClearRows{100};
inline constexpr std::array all{ClearRows};
} // namespace ClearListSteps

// "Help"
namespace OpenHelpSteps {
inline constexpr Step OpenUserGuide{100};
inline constexpr std::array all{OpenUserGuide};
} // namespace OpenHelpSteps

// "choosing the output folder"
namespace ChooseOutputFolderSteps {
inline constexpr Step AskForFolder{100};
inline constexpr Step StoreChosenFolder{104};
inline constexpr Step ShowFolderWithSeparator{106};
inline constexpr Step ShowFolder{108};
inline constexpr std::array all{AskForFolder, StoreChosenFolder, ShowFolderWithSeparator, ShowFolder};
static_assert(stepsAreDistinct(all), "two steps of choosing the output folder share a number");
} // namespace ChooseOutputFolderSteps

// "reading the bitrate of a file"
namespace ReadBitrateSteps {
inline constexpr Step CreateReport{104};
inline constexpr Step RunConverter{106};
inline constexpr Step ReadReport{116};
inline constexpr Step TakeBitrate{132};
inline constexpr std::array all{CreateReport, RunConverter, ReadReport, TakeBitrate};
static_assert(stepsAreDistinct(all), "two steps of reading the bitrate share a number");
} // namespace ReadBitrateSteps

// "Start Converting": the run's own steps, and those of each source's conversion.
namespace StartConvertingSteps {
inline constexpr Step ShowBusyPointer{110};
inline constexpr Step LocateConverter{112};
inline constexpr Step PrepareWorkFolder{114};
inline constexpr Step ProbeSource{142};
inline constexpr Step PrepareReport{150};
inline constexpr Step Encode{152};
inline constexpr Step NameUnreadableReason{154};
inline constexpr Step ShowDefaultPointer{158};
inline constexpr Step ResetBar{160};
inline constexpr Step ShowBarCaption{162};
inline constexpr Step ShowSummary{168};
inline constexpr Step SayFolderMissing{170};
inline constexpr Step SayNoFiles{172};
inline constexpr std::array all{ShowBusyPointer, LocateConverter,      PrepareWorkFolder,  ProbeSource, PrepareReport,
                                Encode,          NameUnreadableReason, ShowDefaultPointer, ResetBar,    ShowBarCaption,
                                ShowSummary,     SayFolderMissing,     SayNoFiles};
static_assert(stepsAreDistinct(all), "two steps of a run share a number");
} // namespace StartConvertingSteps
