#pragma once
// Command routing: a class lists the command ids it handles and the member
// function for each; a derived class's map is searched before its base's.
#include <windows.h>

class CCmdTarget;
using AFX_PMSG = void (CCmdTarget::*)();

struct AFX_MSGMAP_ENTRY {
  UINT nID;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* pBaseMap;
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry of id 0
};

// Turns a member function of a derived class into a map entry.
template <class T>
constexpr AFX_MSGMAP_ENTRY OnCommandEntry(UINT id, void (T::*handler)()) {
  return AFX_MSGMAP_ENTRY{id, static_cast<AFX_PMSG>(handler)};
}

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Runs the handler of id, if any map has one; true when it was handled.
  bool OnCmdMsg(UINT id);
};
