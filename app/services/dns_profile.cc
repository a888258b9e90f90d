#include "app/services/dns_profile.h"

namespace tirn::services {

// Stored whole, exactly as it is served: LF line ends and no line end after
// the closing tag. Its resolver is DnsResolverSettings' default.
const std::string_view kDnsProfile = R"PROFILE(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
    <dict>
        <key>PayloadContent</key>
        <array>
            <dict>
                <key>DNSSettings</key>
                <dict>
                    <key>DNSProtocol</key>
                    <string>HTTPS</string>
                    <key>ServerAddresses</key>
                    <array>
                        <string>94.140.14.14</string>
                        <string>94.140.15.15</string>
                        <string>2a10:50c0::ad1:ff</string>
                        <string>2a10:50c0::ad2:ff</string>
                    </array>
                    <key>ServerURL</key>
                    <string>https://dns.adguard-dns.com/dns-query</string>
                </dict>
                <key>PayloadDescription</key>
                <string>System-wide ad and tracker blocking via encrypted DNS (DoH)</string>
                <key>PayloadDisplayName</key>
                <string>Tirn Global DNS Shield</string>
                <key>PayloadIdentifier</key>
                <string>com.vandregosta.tirnapp.dns.payload</string>
                <key>PayloadType</key>
                <string>com.apple.dnsSettings.managed</string>
                <key>PayloadUUID</key>
                <string>8C4B6C9E-2E37-4F31-98E2-2C9E1B551001</string>
                <key>PayloadVersion</key>
                <integer>1</integer>
            </dict>
        </array>
        <key>PayloadDescription</key>
        <string>Installs system-wide encrypted DNS ad blocking for all apps and browsers on iPhone.</string>
        <key>PayloadDisplayName</key>
        <string>Tirn Global Ad Shield (DNS)</string>
        <key>PayloadIdentifier</key>
        <string>com.vandregosta.tirnapp.dns.profile</string>
        <key>PayloadOrganization</key>
        <string>Tirn</string>
        <key>PayloadRemovalDisallowed</key>
        <false/>
        <key>PayloadType</key>
        <string>Configuration</string>
        <key>PayloadUUID</key>
        <string>8C4B6C9E-2E37-4F31-98E2-2C9E1B551000</string>
        <key>PayloadVersion</key>
        <integer>1</integer>
    </dict>
</plist>)PROFILE";

}  // namespace tirn::services
