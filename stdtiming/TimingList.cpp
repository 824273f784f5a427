#include "TimingList.h"

#include "LinkWords.h"
#include "numtext.h"

#include <QApplication>
#include <QPalette>

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString Mhz(double mhz) { return Text(numtext::FormatShortest(mhz)) + QStringLiteral(" MHz"); }

const char* const kHeaders[] = {"Name", "Size", "Aspect", "Pixel clock", "Device PCLK", "Load", "Verdict"};
static_assert(std::size(kHeaders) == TimingListModel::kColumnCount);

QString LoadOf(const qiv::TimingRow& row) {
    if (row.link && row.link->link.utilisation) return Text(qiv::LoadText(*row.link->link.utilisation));
    return QStringLiteral("-");
}

// The receiver's first rx- finding about the row; null when it takes the
// row (or judged none).
const qiv::Finding* ReceiverRefusal(const qiv::TimingRow& row) {
    if (!row.link) return nullptr;
    for (const qiv::Finding& finding : row.link->findings)
        if (qiv::FamilyOf(finding.code) == qiv::FindingFamily::Receiver) return &finding;
    return nullptr;
}

QString CellText(const qiv::TimingRow& row, int column, const QString& receiverName) {
    switch (column) {
    case TimingListModel::kName: return Text(row.name);
    case TimingListModel::kSize: return Text(row.sizeText);
    case TimingListModel::kAspect: return row.timing.aspect.empty() ? QStringLiteral("-") : Text(row.timing.aspect);
    case TimingListModel::kPixelClock: return row.pixelClockMHz > 0.0 ? Mhz(row.pixelClockMHz) : QStringLiteral("-");
    case TimingListModel::kDevicePclk: return row.devicePclkMHz ? Mhz(*row.devicePclkMHz) : QStringLiteral("-");
    case TimingListModel::kLoad: return LoadOf(row);
    case TimingListModel::kVerdict: return TimingListModel::VerdictText(row, receiverName);
    default: return {};
    }
}

}  // namespace

TimingListModel::TimingListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TimingListModel::VerdictText(const qiv::TimingRow& row, const QString& receiverName) {
    if (!row.makeable) return QStringLiteral("Cannot be made");
    if (const qiv::Finding* refusal = ReceiverRefusal(row))
        return receiverName + QStringLiteral(" refuses: ") + Text(qiv::ReceiverReasonText(*refusal));
    if (row.link && row.link->link.verdict) return QLatin1String(qiv::VerdictWord(*row.link->link.verdict));
    return QStringLiteral("-");
}

QString TimingListModel::RowText(const qiv::TimingRow& row, const QString& receiverName) {
    QString text = Text(row.name) + QLatin1Char(' ') + Text(row.sizeText);
    if (!row.timing.aspect.empty()) text += QStringLiteral(", aspect ") + Text(row.timing.aspect);
    if (row.pixelClockMHz > 0.0) text += QStringLiteral(", pixel clock ") + Mhz(row.pixelClockMHz);
    if (row.devicePclkMHz) text += QStringLiteral(", device PCLK ") + Mhz(*row.devicePclkMHz);
    if (row.link && row.link->link.utilisation) text += QStringLiteral(", load ") + LoadOf(row);
    if (!row.makeable) return text + QStringLiteral(", cannot be made: ") + Text(row.reason);
    if (row.link && row.link->link.verdict)
        text += QStringLiteral(", ") + QLatin1String(qiv::VerdictWord(*row.link->link.verdict));
    if (ReceiverRefusal(row)) text += QStringLiteral(", ") + VerdictText(row, receiverName);
    return text;
}

void TimingListModel::SetRows(std::vector<qiv::TimingRow> rows) {
    bool same = rows.size() == m_rows.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].name == m_rows[i].name && rows[i].sizeText == m_rows[i].sizeText;
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const qiv::TimingRow& row : rows) texts.push_back(RowText(row, m_receiverName));
    if (same) {
        m_rows = std::move(rows);
        m_texts = std::move(texts);
        if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_texts = std::move(texts);
    endResetModel();
}

int TimingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TimingListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TimingListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const qiv::TimingRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column(), m_receiverName);
    case Qt::AccessibleTextRole:
        // The first cell reads the whole row; the others their own text.
        return index.column() == kName ? m_texts[static_cast<std::size_t>(index.row())]
                                       : CellText(row, index.column(), m_receiverName);
    case Qt::ToolTipRole:
        if (!row.makeable) return Text(row.reason);
        if (ReceiverRefusal(row)) return VerdictText(row, m_receiverName);
        return {};
    case Qt::ForegroundRole:
        // Greyed, yet enabled: the row can be selected to read why.
        if (!row.makeable) return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case kMakeableRole: return row.makeable;
    case kReceiverRefusesRole: return ReceiverRefusal(row) != nullptr;
    default: return {};
    }
}

QVariant TimingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount) return {};
    return QLatin1String(kHeaders[section]);
}

Qt::ItemFlags TimingListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

TimingFilterProxy::TimingFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void TimingFilterProxy::SetFilter(const QString& text) {
    if (text == m_filter) return;
    m_filter = text;
    invalidateRowsFilter();
}

void TimingFilterProxy::SetMakeableOnly(bool only) {
    if (only == m_bMakeableOnly) return;
    m_bMakeableOnly = only;
    invalidateRowsFilter();
}

bool TimingFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex first = sourceModel()->index(sourceRow, 0, sourceParent);
    if (m_bMakeableOnly && (!first.data(TimingListModel::kMakeableRole).toBool() ||
                            first.data(TimingListModel::kReceiverRefusesRole).toBool()))
        return false;
    return m_filter.isEmpty() || first.data(Qt::AccessibleTextRole).toString().contains(m_filter, Qt::CaseInsensitive);
}
