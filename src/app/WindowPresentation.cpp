/*
 * Carries the product code's presentation requests to the program's windows. Each method forwards
 * to the global window or recorder it needs, and does nothing while that pointer is null, so calls
 * made before the windows exist or after they are gone are dropped. A few calls also feed the
 * history recorder: the heater's identity, saved runs and completed readings. SetSavePath is where
 * the status bar learns of the last saved run, by taking the path out of the text given to the
 * graphs.
 */
#include "app/WindowPresentation.h"
#include "app/CurrentHeater.h"
#include "app/Globals.h"
#include "app/HistoryRecorder.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "serial/ComPort.h"
#include "views/StringGrid.h"
#include "views/fBB.h"
#include "views/fControl.h"
#include "views/fGraph.h"
#include "views/fTrace.h"
#include "views/fViewData.h"
#include <QDir>

void TWindowPresentation::SetTitle(const QString &title)
{
    if (frmMain)
        frmMain->setWindowTitle(title);
}

void TWindowPresentation::SetWaitPanelVisible(bool visible)
{
    if (frmMain)
        frmMain->SetWaitPanelVisible(visible);
}

void TWindowPresentation::SetWaitProgress(int block, int blocks)
{
    if (frmMain)
        frmMain->SetWaitProgress(block, blocks);
}

bool TWindowPresentation::WaitCancelled() const
{
    // With no main window this is false, so a wait never looks cancelled.
    return frmMain && frmMain->WaitCancelled();
}

void TWindowPresentation::SetEdrReport(const QStringList &lines)
{
    // A report is handed over once a reading has completed: the history keeps it with its image.
    // Only of a heater whose answers fit the chosen model: a misfit identity is no heater of the history.
    if (History && CurrentProduct && CurrentProduct->FitConfirmed())
        History->NoteEdrRead(CurrentHeater(), CurrentProduct->EdrImage(), lines);
    // The history note above does not depend on frmBB; only the report shown in the window does.
    if (!frmBB)
        return;
    // The report is stamped with the local time of this call.
    frmBB->SetReport(lines, CurrentHeater(), QDateTime::currentDateTime());
}

void TWindowPresentation::BringUpEdr()
{
    if (frmBB)
        frmBB->BringUp();
}

void TWindowPresentation::PutAwayEdr()
{
    if (frmBB)
        frmBB->PutAway();
}

void TWindowPresentation::SetGridSize(int rows, int columns)
{
    // The grid is sized before its cells are written. With no data window nothing is sized, and
    // later SetGridCell calls are dropped as well.
    if (!frmViewData)
        return;
    frmViewData->strngrd->SetRowCount(rows);
    frmViewData->strngrd->SetColCount(columns);
}

void TWindowPresentation::SetGridCell(int column, int row, const QString &text)
{
    if (frmViewData)
        frmViewData->strngrd->SetCells(column, row, text);
}

void TWindowPresentation::ClearCharts()
{
    if (frmGraph)
        frmGraph->ClearCharts();
}

void TWindowPresentation::AddPoint(TSeries series, double x, double y)
{
    if (frmGraph)
        frmGraph->AddPoint(series, x, y);
}

void TWindowPresentation::AddBandBar(TBand band, double start, double end, const QColor &color)
{
    if (frmGraph)
        frmGraph->AddBandBar(band, start, end, color);
}

void TWindowPresentation::ResetModelSections()
{
    if (frmControl)
        frmControl->ResetModelSections();
}

void TWindowPresentation::ShowPanelSection(TPanelSection section)
{
    if (!frmControl)
        return;
    // Each section maps to one control-panel call. NoBlower hides the blower part rather than
    // showing one, and a value outside the listed ones does nothing.
    switch (section) {
    case TPanelSection::SettingsZ1:
        return frmControl->ShowSettingsZ1();
    case TPanelSection::SettingsZephalOld:
        return frmControl->ShowSettingsZephalOld();
    case TPanelSection::OldBlower:
        return frmControl->ShowOldBlower();
    case TPanelSection::NoBlower:
        return frmControl->HideBlower();
    case TPanelSection::CalibrateFI:
        return frmControl->ShowCalibrateFI();
    case TPanelSection::FuelPumping:
        return frmControl->ShowFuelPumping();
    case TPanelSection::PumpTypes:
        return frmControl->ShowPumpTypes();
    case TPanelSection::CirculationPump:
        return frmControl->ShowCirculationPump();
    }
}

void TWindowPresentation::ResetLegend()
{
    if (frmGraph)
        frmGraph->ResetLegend();
}

void TWindowPresentation::HideLegendEntry(TLegendEntry entry)
{
    if (frmGraph)
        frmGraph->HideLegendEntry(entry);
}

void TWindowPresentation::SetLegendCaption(TLegendCaption caption, const QString &text)
{
    if (frmGraph)
        frmGraph->SetLegendCaption(caption, text);
}

void TWindowPresentation::SetSavePath(const QString &text)
{
    if (frmGraph)
        frmGraph->SetSavePath(text);
    // "Log saved to " and the path: the status bar keeps the path until the next run is saved.
    const QString prefix = QStringLiteral("Log saved to ");
    // Only texts that start with the prefix carry a path. For example, "Log saved to
    // C:\runs\a.csv" hands "C:/runs/a.csv" to the status bar on Windows. Any other text leaves the
    // last saved run shown.
    if (frmMain && text.startsWith(prefix))
        frmMain->Status->ShowSavedRun(QDir::fromNativeSeparators(text.mid(prefix.size())));
}

void TWindowPresentation::ShowRecording(qint64 seconds, qint64 rows)
{
    if (frmMain)
        frmMain->Status->ShowRecording(seconds, rows);
}

void TWindowPresentation::EndRecording()
{
    if (frmMain)
        frmMain->Status->EndRecording();
}

void TWindowPresentation::SetConnectionState(TConnectionState state, const QString &detail)
{
    if (!frmMain)
        return;
    // The port label is refreshed from the port object on every state change, so a changed port or
    // speed shows alongside the state. Without a port object, only the state changes.
    if (ComPort)
        frmMain->Status->ShowPort(ComPort->Port(), ComPort->BitsPerSecond());
    frmMain->Status->ShowConnectionState(state, detail);
}

void TWindowPresentation::ShowMisfit(const QString &warning)
{
    if (frmMain)
        frmMain->Status->ShowMisfit(warning);
}

void TWindowPresentation::NoteFrame(TFrameDirection direction, const QByteArray &bytes, bool valid)
{
    // The status bar counts only received frames, while the trace gets every frame, sent or
    // received.
    if (frmMain)
        frmMain->Status->CountFrame(direction, valid);
    if (frmTrace)
        frmTrace->Note(direction, bytes, valid);
}

void TWindowPresentation::NoteHeaterIdentified(const QString &model, const QString &serial, const QString &firmware)
{
    // Dropped when no history recorder exists.
    if (History)
        History->NoteHeater(model, serial, firmware);
}

void TWindowPresentation::NoteRunSaved(const QString &model, const QString &path)
{
    // The run's model and path reach the history only when a recorder exists.
    if (History)
        History->NoteRun(model, path);
}
