#pragma once
// Windows' redirection trust policy ("RedirectionGuard", Windows 11 and
// Windows Server 2022 updates): once on, the process follows no junction
// that a user without administrator rights made. An elevated run turns it
// on before it opens any file, since a junction in a folder that every user
// may write is the way to lead its writes elsewhere.
enum class RedirectionTrust {
  kOn,          // Windows took the policy
  kNotOffered,  // this Windows has no such policy
  kRefused      // Windows knows the call but refused the policy
};

RedirectionTrust TurnOnRedirectionTrust();
const char* DescribeRedirectionTrust(RedirectionTrust trust);
