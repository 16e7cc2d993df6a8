/*
 * Builds a modal form for the voice values and the reading table, and holds every edit in its
 * widgets. settings and readingTable compute their results from the sliders and cells when called,
 * and nothing here writes a file. OK passes through accept, which checks the rows before the base
 * class closes the dialog. m_tableChanged records whether the user touched the table, so the code
 * that fills or alters rows has to keep it right by hand.
 */
#include "speech/VoiceDialog.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <functional>

#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The slider starts without a parent and gets one when row places it in a layout. The label is the
// context object of the connection, so the link ends if the label is destroyed.
QSlider *makeSlider(int lo, int hi, const QString &name, QLabel *value)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(lo, hi);
    slider->setMinimumWidth(200);
    slider->setAccessibleName(name);
    QObject::connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    return slider;
}

QWidget *row(QSlider *slider, QLabel *value)
{
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reserves room for the number, so that a short value does not give its space to the slider.
    value->setMinimumWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(slider);
    layout->addWidget(value);
    return w;
}

} // namespace

// fileState and tableState only choose the notes shown; the values themselves come from current
// and table, which the caller has already loaded.
VoiceDialog::VoiceDialog(QWidget *parent, const QString &title, const VoiceSettings &current,
                         VoiceSettings::LoadResult fileState, const ReadingTable &table,
                         ReadingTable::LoadResult tableState)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto *rateValue = new QLabel;
    auto *pitchValue = new QLabel;
    auto *volumeValue = new QLabel;
    m_rate = makeSlider(VoiceSettings::kMinRate, VoiceSettings::kMaxRate, QStringLiteral("速さ"), rateValue);
    m_pitch =
        makeSlider(VoiceSettings::kMinPitch, VoiceSettings::kMaxPitch, QStringLiteral("高さ"), pitchValue);
    m_volume =
        makeSlider(VoiceSettings::kMinVolume, VoiceSettings::kMaxVolume, QStringLiteral("音量"), volumeValue);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("速さ："), row(m_rate, rateValue));
    form->addRow(QStringLiteral("高さ："), row(m_pitch, pitchValue));
    form->addRow(QStringLiteral("音量："), row(m_volume, volumeValue));

    m_state = new QLabel;
    m_state->setWordWrap(true);
    switch (fileState) {
    case VoiceSettings::LoadResult::Loaded: break;
    case VoiceSettings::LoadResult::Missing:
        m_state->setText(QStringLiteral("音声の設定ファイルがないため、標準の値を使用しています。"));
        break;
    case VoiceSettings::LoadResult::Damaged:
        m_state->setText(QStringLiteral("音声の設定ファイルが壊れているため、標準の値を使用しています。"));
        break;
    }
    // Both files can have something to report, so the voice note and the table note are gathered
    // and shown on separate lines.
    QStringList notes;
    if (!m_state->text().isEmpty())
        notes << m_state->text();
    // Tested before the skipped lines because a damaged load has emptied the table and reset its
    // count. A missing table file gets no note.
    if (tableState == ReadingTable::LoadResult::Damaged)
        notes << QStringLiteral("読み方の表のファイルが読めないため、表は空です。保存すると置き換わります。");
    else if (table.skippedLines() > 0)
        notes << QStringLiteral("読み方の表のファイルの %1 行は読めなかったため、省きました。")
                     .arg(table.skippedLines());
    m_state->setText(notes.join(QLatin1Char('\n')));
    // Hidden when there is nothing to say, so that the empty label takes no space in the layout.
    m_state->setVisible(!m_state->text().isEmpty());

    auto *test = new QPushButton(QStringLiteral("テスト"));
    test->setAccessibleName(QStringLiteral("テスト"));
    // The dialog does not speak by itself: it sends the slider values as they stand, before any
    // OK, and sampleText gives the sentence.
    connect(test, &QPushButton::clicked, this, [this] { emit testRequested(settings()); });
    auto *standard = new QPushButton(QStringLiteral("標準に戻す"));
    // Moves the sliders to 175, 50 and 100 and leaves the reading table as it is.
    connect(standard, &QPushButton::clicked, this, [this] { setSettings(VoiceSettings()); });

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // accept is virtual, so naming the base method here still runs the row check in
    // VoiceDialog::accept.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *tools = new QHBoxLayout;
    tools->addWidget(test);
    tools->addWidget(standard);
    tools->addStretch();

    // The reading table: one row per word, both cells edited in place.
    auto *readings = new QGroupBox(QStringLiteral("読み方"));
    m_table = new QTableWidget(0, 2, readings);
    m_table->setHorizontalHeaderLabels({QStringLiteral("表記"), QStringLiteral("読み（カナ）")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setMinimumHeight(160);
    m_table->setAccessibleName(QStringLiteral("読み方"));
    for (const ReadingTable::Entry &e : table.entries())
        addRow(e.surface, e.kana);
    // Connected after the rows are filled, so that only later cell edits mark the table as
    // changed.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { m_tableChanged = true; });
    m_add = new QPushButton(QStringLiteral("追加"), readings);
    m_delete = new QPushButton(QStringLiteral("削除"), readings);
    connect(m_add, &QPushButton::clicked, this, [this] {
        addRow(QString(), QString());
        // addRow keeps the table's signals quiet, so the change has to be noted here.
        m_tableChanged = true;
        const int row = m_table->rowCount() - 1;
        m_table->setCurrentCell(row, 0);
        // Opens the word cell of the new last row for typing at once.
        m_table->editItem(m_table->item(row, 0));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows lists only rows selected in full; without one, the row of the current cell
        // is deleted.
        if (rows.isEmpty() && m_table->currentRow() >= 0)
            rows << m_table->currentRow();
        // Highest row first, because each removal moves the rows below it up. With rows 1 and 3,
        // removing 1 first would turn 3 into 2 and the wrong row would go.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int row : rows)
            m_table->removeRow(row);
        // Removing a row does not raise itemChanged, so the flag is set here.
        if (!rows.isEmpty())
            m_tableChanged = true;
    });
    auto *tableButtons = new QHBoxLayout;
    tableButtons->addWidget(m_add);
    tableButtons->addWidget(m_delete);
    tableButtons->addStretch();
    auto *tableLayout = new QVBoxLayout(readings);
    tableLayout->addWidget(m_table);
    tableLayout->addLayout(tableButtons);

    m_sample = new QLineEdit(QStringLiteral("次は、市役所前です。"));
    m_sample->setAccessibleName(QStringLiteral("試す文"));
    auto *sampleForm = new QFormLayout;
    sampleForm->addRow(QStringLiteral("試す文："), m_sample);

    // Installing this layout makes the dialog the parent of the widgets placed in it, which are
    // then deleted with it.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(readings);
    layout->addLayout(sampleForm);
    layout->addWidget(m_state);
    layout->addLayout(tools);
    layout->addWidget(buttons);
    setSettings(current);
}

// Appends a row without raising itemChanged. A caller acting for the user must set m_tableChanged
// itself. The table takes ownership of both items.
void VoiceDialog::addRow(const QString &surface, const QString &kana)
{
    const QSignalBlocker quiet(m_table);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(surface));
    m_table->setItem(row, 1, new QTableWidgetItem(kana));
}

// Passes the rows through setEntries, so blank rows and rows with a bad reading disappear without
// notice, and of two rows with the same word the lower one's reading wins. Called before accept
// has passed, it can therefore return fewer entries than the user sees.
ReadingTable VoiceDialog::readingTable() const
{
    QList<ReadingTable::Entry> entries;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // A cell without an item gives a null pointer and is read as empty text.
        const QTableWidgetItem *surface = m_table->item(row, 0);
        const QTableWidgetItem *kana = m_table->item(row, 1);
        entries.append(
            {surface ? surface->text().trimmed() : QString(), kana ? kana->text().trimmed() : QString()});
    }
    ReadingTable table;
    table.setEntries(entries);
    return table;
}

QString VoiceDialog::sampleText() const
{
    return m_sample->text();
}

void VoiceDialog::reportTableSaveFailure(const QString &path, const platform::WriteStatus &status)
{
    QString text = QStringLiteral("読み方の表を保存できませんでした。\r\n") + path;
    const QString why = platform::describeWriteError(status);
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    // The parent is the owner, not this dialog, so the message does not depend on the dialog still
    // being open.
    platform::messageBox(parentWidget(), text, QString(), platform::MsgIcon::Warning);
}

// Stops at the first bad row and reports that one alone; the user meets the next one on pressing
// OK again.
void VoiceDialog::accept()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *surface = m_table->item(row, 0);
        const QTableWidgetItem *kana = m_table->item(row, 1);
        const QString word = surface ? surface->text().trimmed() : QString();
        const QString reading = kana ? kana->text().trimmed() : QString();
        // A row added and never filled in does not block OK; readingTable leaves it out.
        if (word.isEmpty() && reading.isEmpty())
            continue;
        if (word.isEmpty() || !ReadingTable::isKanaReading(reading)) {
            // Puts the cursor on the cell to correct: the word if it is empty, otherwise the
            // reading. The second row has index 1 and is named as row 2 in the message.
            m_table->setCurrentCell(row, word.isEmpty() ? 0 : 1);
            platform::messageBox(
                this,
                QStringLiteral("読み方の %1 行目：表記を入れ、読みはカタカナかひらがなで入力してください。")
                    .arg(row + 1),
                QString(), platform::MsgIcon::Warning);
            // Leaving without calling the base method is what keeps the dialog open.
            return;
        }
    }
    QDialog::accept();
}

// The sliders share their limits with VoiceSettings::load, so a saved result passes its range
// checks.
VoiceSettings VoiceDialog::settings() const
{
    VoiceSettings s;
    s.rate = m_rate->value();
    s.pitch = m_pitch->value();
    s.volume = m_volume->value();
    return s;
}

// A slider clamps what it is given: a rate of 500 becomes 450.
void VoiceDialog::setSettings(const VoiceSettings &s)
{
    m_rate->setValue(s.rate);
    m_pitch->setValue(s.pitch);
    m_volume->setValue(s.volume);
}

QString VoiceDialog::stateText() const
{
    return m_state->text();
}

// The path is always shown; the reason follows only when describeWriteError has text for the
// status.
void VoiceDialog::reportSaveFailure(const QString &path, const platform::WriteStatus &status)
{
    QString text = QStringLiteral("音声の設定を保存できませんでした。\r\n") + path;
    const QString why = platform::describeWriteError(status);
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    platform::messageBox(parentWidget(), text, QString(), platform::MsgIcon::Warning);
}
