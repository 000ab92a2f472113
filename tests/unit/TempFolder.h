#pragma once
// A fresh folder under /tmp for one test, removed with everything in it.
#include <stdlib.h>

#include <string>

class CTempFolder {
 public:
  CTempFolder() {
    char pattern[] = "/tmp/tsl-unit-XXXXXX";
    if (mkdtemp(pattern) != nullptr) m_path = pattern;
  }
  ~CTempFolder() {
    if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  bool IsValid() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
