#pragma once
// The dial-up link in front of an exchange. This system has no
// remote-access service; the library's default dialer says so.

#include <string>

namespace rcptauth {

struct DialParams {
  std::string number;  // the dial number
  std::string user;
  std::string password;
  int timeoutSeconds = 60;
};

class Dialer {
 public:
  virtual ~Dialer() = default;
  // Dials; true when the link is up, else false with a CP949 error text.
  virtual bool dial(const DialParams& params, std::string& errorText) = 0;
  // Ends the link the last successful dial made (never anyone else's).
  virtual void hangUp() = 0;
};

// Reports that dial-up cannot be used here.
class UnavailableDialer : public Dialer {
 public:
  bool dial(const DialParams&, std::string& errorText) override;
  void hangUp() override {}
};

}  // namespace rcptauth
