#pragma once
// The file browser's entries as the list view reads them: one row per entry of the current
// folder, its name and the folder or file picture. A new folder resets the whole model at once,
// so a large folder costs no work per row until the view asks for it.

#include "remote/CFileBrowserFolder.h"

#include <QAbstractListModel>
#include <QIcon>

class CFileBrowserModel : public QAbstractListModel {
public:
    explicit CFileBrowserModel(const CFileBrowserFolder& folder, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_folder(folder) {}

    void SetIcons(QIcon folderIcon, QIcon fileIcon);
    // The folder's entries changed: the view reads them again.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const CFileBrowserFolder& m_folder;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
