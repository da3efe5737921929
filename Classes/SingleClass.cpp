#include "SingleClass.h"

SingleClass* SingleClass::singleClass() {
    static SingleClass* record = new SingleClass();  // never destroyed
    return record;
}
