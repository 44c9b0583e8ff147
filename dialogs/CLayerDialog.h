#pragma once
// Picks the accessible layers of a user: one check box per layer of the project. The caller's
// layer list text is read when the dialog opens and replaced only when it ends with OK.

#include <QDialog>

#include <string>

class CPNDoc;
class QTreeWidget;

class CLayerDialog : public QDialog {
public:
    // Control ids, used as the object names of the controls.
    static constexpr int IDC_LAYER_LIST = 1049;

    // `layers` is a user's layer list ("1,3"); it holds the ticked layers after OK.
    CLayerDialog(QWidget* parent, std::string& layers, CPNDoc& doc);

    // Writes the ticked layers into the caller's text and closes with OK.
    void OnOK();

private:
    void BuildControls();
    void FillList();

    std::string& m_layers;
    CPNDoc& m_doc;
    QTreeWidget* m_list = nullptr;
};
