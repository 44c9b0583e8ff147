/*
 * Serves the file browser's folder entries to a Qt list view. The model holds the folder by
 * reference and reads it each time the view asks for a row, so Reload only needs to tell the view
 * to reset.
 */
#include "remote/CFileBrowserModel.h"

void CFileBrowserModel::SetIcons(QIcon folderIcon, QIcon fileIcon)
{
    m_folderIcon = std::move(folderIcon);
    m_fileIcon = std::move(fileIcon);
}

void CFileBrowserModel::Reload()
{
    // An empty begin/end pair is enough: the view drops every row, then asks rowCount and data
    // again for the folder's new entries.
    beginResetModel();
    endResetModel();
}

int CFileBrowserModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_folder.Entries().size());
}

QVariant CFileBrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_folder.Entries().size())
        return {};
    const FILEBROWSERENTRY& entry = m_folder.Entries()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:  // the whole name, where the cell cuts it
        return QString::fromLocal8Bit(entry.name.c_str());
    case Qt::DecorationRole: {
        const QIcon& icon = entry.folder ? m_folderIcon : m_fileIcon;
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default:
        return {};
    }
}
