#include "Services/TableViewCell.h"

TableViewCell* TableViewCell::create() {
    return eng::createObject<TableViewCell>();
}
