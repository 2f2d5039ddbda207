// The "/emailFile" resource: diagnostics and crash dumps the program sends for the support staff. Each body is
// kept as a file of its own in "uploads/" under the server's folder, named by the server alone (the time it
// arrived and random letters), never by the "filename" the request gives, and readable by the server's user only.
#pragma once

#include "core/net/httpMessage.h"
#include "data/commerce/supportNotices.h"

// POST stores the body, queues a notice of it to the support address ("email_address_support") naming the stored
// file and the signed-in account, and answers 200, signed in or not; any other method 405. The body is the part
// file the request server wrote it to as it arrived (partFile, which is moved into place or removed), or, without
// one, the bytes given. A notice goes out for the upload of an address not announced within uploadNoticeQuietMs
// and says that the address's next uploads in that time are stored without one, and how many were since its last
// (ClsSupportNotices): a flood of uploads is no flood of mail.
void StoreUpload(ClsHttpRequest const& request, ClsString const& peer, ClsString const& partFile,
    unsigned char const* body, unsigned long length, ClsHttpResponse& response, ClsString& text);
inline constexpr unsigned long long uploadNoticeQuietMs = ClsSupportNotices::s_nQuietMs;
// Forgets when each address was announced, as a new server starts; for the tests.
void ForgetUploadNotices();

// A new empty part file in "uploads/" for a body about to arrive, readable by the server's user only; false when it
// cannot be made.
[[nodiscard]] bool MakeUploadPart(ClsString& path);

// The folder the uploads go to, relative to the server's working folder.
inline constexpr char uploadsFolder[] = "uploads/";
