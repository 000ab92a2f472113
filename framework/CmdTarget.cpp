#include "framework/CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

bool CCmdTarget::OnCmdMsg(UINT id) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr; map = map->pBaseMap)
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nID != 0; ++entry)
      if (entry->nID == id) {
        (this->*(entry->pfn))();
        return true;
      }
  return false;
}
