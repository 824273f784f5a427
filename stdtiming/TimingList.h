// The Standard Timing dialog's list: its rows in a table model, and a proxy
// that decides which of them are shown (the filter text, and "only what the
// device can make"). The view keeps its selection across filtering by itself.
#pragma once

#include "StandardTiming.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

class TimingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kSize, kAspect, kPixelClock, kDevicePclk, kLoad, kVerdict, kColumnCount };
    // True when the device can make the row's timing.
    static constexpr int kMakeableRole = Qt::UserRole;
    // True when the chosen receiver refuses the row's timing (never without
    // a receiver).
    static constexpr int kReceiverRefusesRole = Qt::UserRole + 1;

    explicit TimingListModel(QObject* parent = nullptr);

    // The source's rows. When they are the same timings as before (another
    // pixel format, another link), the rows change in place and the view
    // keeps its selection; otherwise the list starts afresh.
    void SetRows(std::vector<qiv::TimingRow> rows);
    // The name of the receiver that judged the rows (empty for none), for
    // the verdicts that name it. Set before SetRows.
    void SetReceiverName(const QString& name) { m_receiverName = name; }
    const qiv::TimingRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // The row as a screen reader reads it and as the filter sees it:
    // "VIC 16 1920x1080p60, aspect 16:9, pixel clock 148.5 MHz, device PCLK
    // 74.25 MHz, load 67.5 %, OK", or "..., cannot be made: <reason>"; a row
    // that the receiver `receiverName` refuses ends with its verdict.
    static QString RowText(const qiv::TimingRow& row, const QString& receiverName = {});
    // "Cannot be made" for a row the device cannot make; for one the
    // receiver refuses, its name and first reason ("STM32MP25 CSI refuses:
    // takes 1 or 2 lanes, not 4; needs 2 lanes (load 63.8 %)"); else the
    // link's verdict.
    static QString VerdictText(const qiv::TimingRow& row, const QString& receiverName = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<qiv::TimingRow> m_rows;
    std::vector<QString> m_texts;  // RowText of each row
    QString m_receiverName;
};

// Shows the rows whose read-aloud text holds the filter (case ignored) and,
// when asked, only those the device can make and the receiver, if one was
// chosen, takes.
class TimingFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TimingFilterProxy(QObject* parent = nullptr);
    void SetFilter(const QString& text);
    void SetMakeableOnly(bool only);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_filter;
    bool m_bMakeableOnly = false;
};
