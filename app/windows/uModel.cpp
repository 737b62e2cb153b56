/*
 * The makes-and-models window. A combo of makes filters the data module's model table to one make,
 * and a grid lists and edits the model names. The combo's list is refilled from the make table on
 * each drop-down, with the all-makes entry first; choosing that entry, or leaving the text empty,
 * removes the filter. The data module reads the combo's text through WindowHooks.ModelMakeText
 * while the window exists. Saving posts a typed model, or cancels it when blank. Deleting removes
 * the row by SQL and then requeries and refilters. Closing saves any pending model and always
 * removes the filter.
 */
#include "app/windows/uModel.h"

#include "app/datamodule/DModule.h"
#include "app/windows/RowDelete.h"
#include "app/windows/WindowKit.h"
#include "controls/FlatButton.h"
#include "dataaccess/DaoTable.h"
#include "platform/toolkit/Fields.h"
#include "platform/toolkit/gui/StandardControls.h"

#include <QScopeGuard>

TfModel* fModel = nullptr;

namespace {

TDaoTable* Models()
{
    return DM->tblModel;
}

}  // namespace

TfModel::TfModel(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("fModel"));
    SetCaption(QStringLiteral("Марки и модели"));
    SetBorderStyle(bsDialog);
    SetHelpContext(1000);
    SetPosition(poScreenCenter);
    resize(380, 420);

    dbcbMark = Place<TComboBox>(this, "dbcbMark", 8, 8, 250, 24);
    dbcbMark->SetText(TDM::AllMakes());
    dbcbMark->OnDropDown = Bind(this, &TfModel::dbcbMarkDropDown);
    dbcbMark->OnChange = Bind(this, &TfModel::dbcbMarkChange);
    dbcbMark->OnKeyPress = Bind(this, &TfModel::dbcbMarkKeyPress);

    DBGrid1 = PlaceGrid(this, "DBGrid1", DM->srcModel, 8, 40, 250, height() - 48);
    SetColumns(DBGrid1, {{"model_name", "Модел", 216}});
    // The grid shows its single column without a title row.
    DBGrid1->SetOptions(DBGrid1->Options() & ~dgTitles);
    DBGrid1->OnKeyDown = Bind(this, &TfModel::DBGrid1KeyDown);

    const struct {
        TFlatButton* TfModel::*Member;
        const char* Name;
        const char* Caption;
        void (TfModel::*Handler)(QObject*);
    } buttons[] = {
        {&TfModel::bYes, "bYes", "&Добави", &TfModel::bYesClick},
        {&TfModel::FlatButton1, "FlatButton1", "&Запис", &TfModel::FlatButton1Click},
        {&TfModel::bDel, "bDel", "&Премахни", &TfModel::bDelClick},
        {&TfModel::bCancel, "bCancel", "&Изход", &TfModel::bCancelClick},
    };
    // The buttons are stacked 36 apart beside the grid, at tops 40, 76, 112 and 148.
    int top = 40;
    for (const auto& b : buttons) {
        auto* button = Place<TFlatButton>(this, b.Name, QString::fromUtf8(b.Caption), 268, top, 100, 28);
        button->OnClick = Bind(this, b.Handler);
        this->*b.Member = button;
        top += 36;
    }
    bCancel->SetCancel(true);

    OnActivate = Bind(this, &TfModel::FormActivate);
    OnClose = Bind(this, &TfModel::FormClose);
    // The hook captures this window, so the destructor clears it.
    DM->WindowHooks.ModelMakeText = [this] { return dbcbMark->Text(); };
    if (!fModel) fModel = this;
    PlaceFlatLook(this);
}

TfModel::~TfModel()
{
    // DM may already be destroyed when this window goes, hence the check.
    if (DM) DM->WindowHooks.ModelMakeText = nullptr;
    if (fModel == this) fModel = nullptr;
}

// Doubles every quote so the name stays inside the filter's quotes. For example, the make A"B
// gives [mark_name]="A""B".
QString TfModel::MakeFilter(const QString& make)
{
    return QStringLiteral("[mark_name]=\"") + QString(make).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

void TfModel::FillMarks()
{
    // The typed text is kept across clearing the list and is put back afterwards. The make table
    // is requeried so that makes added meanwhile are listed.
    const QString text = dbcbMark->Text();
    dbcbMark->Items().Clear();
    DM->tblMark->Requery();
    dbcbMark->Items().Add(TDM::AllMakes());
    for (DM->tblMark->First(); !DM->tblMark->Eof(); DM->tblMark->Next())
        dbcbMark->Items().Add(DM->tblMark->FieldByName(QStringLiteral("mark_name"))->AsString());
    dbcbMark->SetText(text);
}

void TfModel::FormActivate(QObject*)
{
    // Each activation reapplies the filter for whatever the combo shows, since the table may have
    // been refiltered elsewhere.
    dbcbMarkChange(dbcbMark);
}

void TfModel::dbcbMarkDropDown(QObject*)
{
    FillMarks();
}

void TfModel::dbcbMarkChange(QObject*)
{
    // The filter is dropped first, so the all-makes entry or an empty text leaves every model
    // shown.
    Models()->SetFiltered(false);
    const QString make = dbcbMark->Text();
    if (make == TDM::AllMakes() || make.isEmpty()) return;
    Models()->SetFilter(MakeFilter(make));
    Models()->SetFiltered(true);
}

void TfModel::dbcbMarkKeyPress(QObject*, QChar& key)
{
    // Enter applies the make typed. Escape is let through even on the all-makes entry.
    if (key == QLatin1Char('\r')) dbcbMarkChange(dbcbMark);
    // The list of every make takes no typing: a new make is typed after "&Добави".
    if (dbcbMark->Text() == TDM::AllMakes() && key != QLatin1Char('\x1b')) key = QChar();
}

void TfModel::bYesClick(QObject*)
{
    // Empties the combo and opens its list so that a new make can be typed or picked.
    dbcbMark->SetText(QString());
    dbcbMark->SetFocus();
    dbcbMark->SetDroppedDown(true);
}

void TfModel::FlatButton1Click(QObject*)
{
    if (!Models()->Active()) return;
    // "Запис" stores the model typed, whether it is still in the grid's cell or in the row.
    SavePendingModel();
}

void TfModel::bDelClick(QObject*)
{
    if (!Models()->Active() || Models()->IsEmpty()) return;
    const TField* id = Models()->FieldByName(QStringLiteral("id"));
    if (id->IsNull()) return;
    // Read before asking: the question runs the window's activation, which filters anew.
    const qint32 asked = id->AsInteger();
    if (!ConfirmRowDelete(false)) return;
    try {
        // The row is deleted by SQL, not through the table. The filter is dropped before the
        // requery, and dbcbMarkChange then puts it back.
        DM->ExecuteSql(QStringLiteral("DELETE * FROM model WHERE id=:id"), {{QStringLiteral("id"), asked}});
        Models()->SetFiltered(false);
        Models()->RequeryIfRestartable();
        dbcbMarkChange(dbcbMark);
    } catch (const std::exception&) {
        ShowDeleteFailed();
    }
}

void TfModel::bCancelClick(QObject*)
{
    SetModalResult(mrCancel);
}

void TfModel::SavePendingModel()
{
    // A name that is empty or only spaces cancels the row rather than posting a model with no
    // name.
    if (!HandOverControls() || !Models()->Editing()) return;
    if (Models()->FieldByName(QStringLiteral("model_name"))->AsString().trimmed().isEmpty())
        Models()->Cancel();
    else
        Models()->Post();
}

void TfModel::FormClose(QObject*, TCloseAction&)
{
    // The guard runs even if saving throws, so the table never stays filtered after the window
    // closes.
    const auto unfiltered = qScopeGuard([] {
        Models()->SetFiltered(false);
        Models()->SetFilter(QString());
    });
    if (Models()->Active()) SavePendingModel();
}

void TfModel::DBGrid1KeyDown(QObject*, int& key, TShiftState shift)
{
    if (key == Qt::Key_Delete && (shift & Qt::ControlModifier)) {
        key = 0;
        bDelClick(DBGrid1);
    } else if (key == Qt::Key_Tab && !shift) {
        key = 0;
        bCancel->SetFocus();
    }
}
