/*
 * Shows every layer of the document as a checkable row and converts between the caller's layer
 * list text and those ticks. FillList reads the text once into a 32-bit set when the dialog is
 * built. OnOK rebuilds the set from the ticked rows and writes it back into the caller's string,
 * so Cancel leaves the string untouched. Each row carries its layer number in a data role, and
 * OnOK reads that number rather than the shown text.
 */
#include "CLayerDialog.h"

#include "DialogStyle.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "basalt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int LIST_WIDTH = 360;
// A user's layer list names the layers by their file numbers 1 to 32.
constexpr int USER_LAYER_BASE = 1;
// Data role on column 0 that holds the layer's own number; the Number column shows that number
// plus one, to match the 1-based numbers of the list text.
constexpr int LAYER_NUMBER_ROLE = Qt::UserRole;

}  // namespace

CLayerDialog::CLayerDialog(QWidget* parent, std::string& layers, CPNDoc& doc)
    : QDialog(parent), m_layers(layers), m_doc(doc)
{
    setWindowTitle("Select Accessable Layers");
    BuildControls();
    FillList();
}

void CLayerDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget;
    m_list->setObjectName(QString::number(IDC_LAYER_LIST));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Layers", "Number"});
    m_list->setFixedWidth(LIST_WIDTH);
    m_list->header()->resizeSection(0, 180);
    m_list->header()->resizeSection(1, LIST_WIDTH - 184);
    PaintField(m_list);
    layout->addWidget(m_list);

    auto* ok = new QPushButton("OK");
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName(QString::number(IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLayerDialog::FillList()
{
    uint32_t set = 0;
    // The text becomes one bit per layer, 32 at most; an empty text leaves the set at zero, so no
    // row starts ticked.
    put_list_based_char(m_layers.c_str(), &set, 32, USER_LAYER_BASE, 'u');

    // One row per layer, in the order of the layer numbers.
    std::vector<const LAYERENTRY*> layers;
    for (const auto& layer : m_doc.GetLayerList().Layers())
        layers.push_back(layer.get());
    // Sorted by number, so the rows appear in layer order whatever order the document's layer list
    // keeps.
    std::sort(layers.begin(), layers.end(),
              [](const LAYERENTRY* a, const LAYERENTRY* b) { return a->number < b->number; });
    for (const LAYERENTRY* layer : layers) {
        auto* row = new QTreeWidgetItem(m_list, {a_AnsiToQString(layer->name), QString::number(layer->number + 1)});
        row->setData(0, LAYER_NUMBER_ROLE, layer->number);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // A number outside 0 to 31 has no bit in the set, so its row starts unticked; the range
        // test also keeps the shift below 32.
        const bool ticked = layer->number >= 0 && layer->number < 32 && ((set >> layer->number) & 1) != 0;
        row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void CLayerDialog::OnOK()
{
    uint32_t set = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        const int number = row->data(0, LAYER_NUMBER_ROLE).toInt();
        // Same range test as FillList: a layer numbered 32 or more cannot be put in the set, so it
        // is left out of the text even when ticked.
        if (row->checkState(0) == Qt::Checked && number >= 0 && number < 32)
            set |= uint32_t(1) << number;
    }
    m_layers = print_list_based_char(&set, 32, USER_LAYER_BASE, 'u');
    done(QDialog::Accepted);
}
