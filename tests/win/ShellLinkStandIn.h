/*
 * Puts a recording wrapper between the code under test and the real shell link. The registration
 * object first fetches the real class factory, then registers its own under the same class ID, so
 * a CoCreateInstance for that class reaches the wrapper's factory, which makes a real link and
 * wraps it. Faults and call records live in the registration object; the factory and the links
 * hold references to them. A fault set between two calls thus applies from the next one, and no
 * link may outlive the registration.
 */
#pragma once
// A stand-in for the shell's link class, registered in the test process in
// place of CLSID_ShellLink: it records what the code under test passes to
// the link and makes chosen calls fail, and hands everything else to a real
// shell link, so what is saved is a real .lnk file. Windows' own SetPath
// fails for no target that a setup could pass, so only a stand-in shows
// what the code does when it does.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "framework/Handles.h"

// A field takes effect only if it is a failure code. With a success code, S_FALSE included, the
// call goes on to the real object and that object's result is returned.
struct ShellLinkFaults {
  HRESULT create = S_OK;        // from the class factory
  HRESULT queryPersist = S_OK;  // QueryInterface for IPersistFile
  HRESULT setPath = S_OK;
  HRESULT setDescription = S_OK;
};

// Grows over the whole life of the registration; nothing here clears it. Setters record before
// they look at their fault, so failed calls are listed too, and a null argument shows as "<null>",
// distinct from an empty string.
struct ShellLinkCalls {
  // Goes up once the real link exists but before the caller's interface is queried, so a link
  // whose query then fails still counts.
  int created = 0;
  std::vector<std::string> paths;  // as SetPath received them
  std::vector<std::string> descriptions;
  std::vector<std::string> workingDirs;
};

class CShellLinkStandIn : public IShellLinkA {
 public:
  // Takes over the caller's reference to inner without an AddRef; the last Release gives it back.
  CShellLinkStandIn(IShellLinkA* inner, const ShellLinkFaults& faults, ShellLinkCalls& calls)
      : m_pInner(inner), m_faults(faults), m_calls(calls) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellLinkA)) {
      *object = static_cast<IShellLinkA*>(this);
      AddRef();
      return S_OK;
    }
    // With no fault set, IPersistFile comes from the real link itself, so Save writes what the
    // forwarded setters stored there. That pointer holds its own reference to the real link, not
    // to this wrapper.
    if (IsEqualIID(iid, IID_IPersistFile) && FAILED(m_faults.queryPersist)) return m_faults.queryPersist;
    return m_pInner->QueryInterface(iid, object);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_nRefs; }
  STDMETHODIMP_(ULONG) Release() override {
    // Kept in a local because the member is gone after delete this.
    const ULONG refs = --m_nRefs;
    if (refs == 0) {
      m_pInner->Release();
      delete this;
    }
    return refs;
  }

  STDMETHODIMP SetPath(LPCSTR file) override {
    m_calls.paths.emplace_back(file ? file : "<null>");
    // A failing fault returns before the real link is touched, so a file saved afterwards lacks
    // this target.
    return FAILED(m_faults.setPath) ? m_faults.setPath : m_pInner->SetPath(file);
  }
  STDMETHODIMP SetDescription(LPCSTR name) override {
    m_calls.descriptions.emplace_back(name ? name : "<null>");
    return FAILED(m_faults.setDescription) ? m_faults.setDescription : m_pInner->SetDescription(name);
  }
  STDMETHODIMP SetWorkingDirectory(LPCSTR dir) override {
    m_calls.workingDirs.emplace_back(dir ? dir : "<null>");
    return m_pInner->SetWorkingDirectory(dir);
  }

  STDMETHODIMP GetPath(LPSTR file, int cch, WIN32_FIND_DATAA* data, DWORD flags) override {
    return m_pInner->GetPath(file, cch, data, flags);
  }
  STDMETHODIMP GetIDList(PIDLIST_ABSOLUTE* pidl) override { return m_pInner->GetIDList(pidl); }
  STDMETHODIMP SetIDList(PCIDLIST_ABSOLUTE pidl) override { return m_pInner->SetIDList(pidl); }
  STDMETHODIMP GetDescription(LPSTR name, int cch) override { return m_pInner->GetDescription(name, cch); }
  STDMETHODIMP GetWorkingDirectory(LPSTR dir, int cch) override { return m_pInner->GetWorkingDirectory(dir, cch); }
  STDMETHODIMP GetArguments(LPSTR args, int cch) override { return m_pInner->GetArguments(args, cch); }
  STDMETHODIMP SetArguments(LPCSTR args) override { return m_pInner->SetArguments(args); }
  STDMETHODIMP GetHotkey(WORD* hotkey) override { return m_pInner->GetHotkey(hotkey); }
  STDMETHODIMP SetHotkey(WORD hotkey) override { return m_pInner->SetHotkey(hotkey); }
  STDMETHODIMP GetShowCmd(int* showCmd) override { return m_pInner->GetShowCmd(showCmd); }
  STDMETHODIMP SetShowCmd(int showCmd) override { return m_pInner->SetShowCmd(showCmd); }
  STDMETHODIMP GetIconLocation(LPSTR path, int cch, int* icon) override {
    return m_pInner->GetIconLocation(path, cch, icon);
  }
  STDMETHODIMP SetIconLocation(LPCSTR path, int icon) override { return m_pInner->SetIconLocation(path, icon); }
  STDMETHODIMP SetRelativePath(LPCSTR path, DWORD reserved) override {
    return m_pInner->SetRelativePath(path, reserved);
  }
  STDMETHODIMP Resolve(HWND window, DWORD flags) override { return m_pInner->Resolve(window, flags); }

 private:
  // Private, so that only Release can end the object; it cannot be put on the stack or deleted
  // from outside.
  virtual ~CShellLinkStandIn() = default;
  // Starts at one for the creator, which CreateInstance gives up again.
  ULONG m_nRefs = 1;
  IShellLinkA* m_pInner;
  const ShellLinkFaults& m_faults;
  ShellLinkCalls& m_calls;
};

class CShellLinkStandInFactory : public IClassFactory {
 public:
  CShellLinkStandInFactory(const ShellLinkFaults& faults, ShellLinkCalls& calls) : m_faults(faults), m_calls(calls) {}
  // Borrowed, not counted: the registration keeps the real factory alive. Must be set before
  // CreateInstance can run, which uses the pointer without a check.
  void SetRealFactory(IClassFactory* real) { m_pReal = real; }

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // Lives on the test's stack: the counts only have to be answered.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (FAILED(m_faults.create)) return m_faults.create;
    IShellLinkA* inner = nullptr;
    // Asks for IShellLinkA whatever the caller wants, because the wrapper needs that interface to
    // forward to; the caller's iid is answered by the wrapper below.
    const HRESULT hr = m_pReal->CreateInstance(outer, IID_IShellLinkA, reinterpret_cast<void**>(&inner));
    if (FAILED(hr)) return hr;
    ++m_calls.created;
    CShellLinkStandIn* standIn = new CShellLinkStandIn(inner, m_faults, m_calls);
    const HRESULT query = standIn->QueryInterface(iid, object);
    // Drops the creator's reference. After a good query the count goes 1, 2, 1 and the caller owns
    // the link; after a failed one it goes 1, 0 and the wrapper and its real link are released
    // here.
    standIn->Release();
    return query;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  IClassFactory* m_pReal = nullptr;
  const ShellLinkFaults& m_faults;
  ShellLinkCalls& m_calls;
};

// While it lives, links made in this thread's apartment are stand-ins.
class ShellLinkStandInRegistration {
 public:
  ShellLinkStandInRegistration() : m_factory(faults, calls) {
    m_hrInit = CoInitialize(nullptr);
    m_hrReal = CoGetClassObject(CLSID_ShellLink, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                m_realFactory.ReceiveVoid());
    m_factory.SetRealFactory(m_realFactory.Get());
    if (SUCCEEDED(m_hrReal))
      m_hrRegister = CoRegisterClassObject(CLSID_ShellLink, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                           &m_cookie);
  }
  ~ShellLinkStandInRegistration() {
    if (SUCCEEDED(m_hrRegister)) CoRevokeClassObject(m_cookie);
    m_realFactory.Reset();
    if (SUCCEEDED(m_hrInit)) CoUninitialize();
  }
  // A copy would share the cookie and revoke it twice, and COM holds the address of this object's
  // factory.
  ShellLinkStandInRegistration(const ShellLinkStandInRegistration&) = delete;
  ShellLinkStandInRegistration& operator=(const ShellLinkStandInRegistration&) = delete;

  // The constructor cannot return a result, so a test has to ask here before it relies on faults
  // or calls.
  bool IsActive() const { return SUCCEEDED(m_hrReal) && SUCCEEDED(m_hrRegister); }

  // Declared before m_factory, which binds references to both during construction.
  ShellLinkFaults faults;
  ShellLinkCalls calls;

 private:
  HRESULT m_hrInit = E_FAIL;
  HRESULT m_hrReal = E_FAIL;
  // Stays a failure when the real factory was not found, so the destructor does not revoke a
  // cookie that was never given out.
  HRESULT m_hrRegister = E_FAIL;
  DWORD m_cookie = 0;
  ComPtr<IClassFactory> m_realFactory;
  CShellLinkStandInFactory m_factory;
};
