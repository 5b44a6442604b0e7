#pragma once

#include "core/Encoded.h"
#include "core/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// Navigation settings of transponders with Vendrakos tone and spanwave signalling: the
// spanwave codeword (band, spanwave type, address code, channel code) and the 20-byte
// spanwave parameter block (interrogation code and the two replies). Also derives the
// navigation scheme, checks and formats the command address, and names the Vendrakos
// channels. One instance is shared by all windows.
//
// Navigation schemes: 0 not defined, 1 firmware without spanwave support, 2 HPR channel
// scheme, 3 Vendrakos interrogation with tone reply, 4 with spanwave reply.
class clsSpanwaveParams {
public:
    // Colours of the command-address box, as 0x00BBGGRR colour values.
    static constexpr int32_t AddressColorOK = 0xFFFFFF;  // white
    static constexpr int32_t AddressColorBad = 0x0000FF; // red

    // Interrogation channel 19 and reply channel 18 mean "none selected or recognised".
    static constexpr int32_t IntChanNone = 19;
    static constexpr int32_t ReplyChanNone = 18;

    int32_t NavScheme() const { return m_NavScheme; }
    void setNavScheme(int32_t v) { m_NavScheme = v; }
    // 0 none, 1 Vendrakos, 2 HPR.
    int32_t ChanType() const { return m_ChanType; }
    void setChanType(int32_t v) { m_ChanType = v; }
    // 0 none, 1 tone, 2 spanwave.
    int32_t ReplyType() const { return m_ReplyType; }
    void setReplyType(int32_t v) { m_ReplyType = v; }
    // 0 invalid, 1 IRS, 2 and 3 the other two spanwave types.
    int32_t SpanwaveType() const { return m_SpanwaveType; }
    void setSpanwaveType(int32_t v) { m_SpanwaveType = v; }
    int32_t SpanwaveBand() const { return m_SpanwaveBand; }
    void setSpanwaveBand(int32_t v) { m_SpanwaveBand = v; }

    // -1 is "invalid": reading with blnUseInvalid gives -1, writing with it stores -1.
    int16_t AddressCode(bool blnUseInvalid = false) const {
        return blnUseInvalid ? int16_t(-1) : m_AddressCode;
    }
    void setAddressCode(int16_t v, bool blnUseInvalid = false) {
        m_AddressCode = blnUseInvalid ? int16_t(-1) : v;
    }
    int16_t ChannelCode(bool blnUseInvalid = false) const {
        return blnUseInvalid ? int16_t(-1) : m_ChannelCode;
    }
    void setChannelCode(int16_t v, bool blnUseInvalid = false) {
        m_ChannelCode = blnUseInvalid ? int16_t(-1) : v;
    }

    // Row of the interrogation code table (0..18; 19 = not recognised).
    int32_t VendrakosIntChan() const { return m_VendrakosIntChan; }
    void setVendrakosIntChan(int32_t v) { m_VendrakosIntChan = v; }
    // Row of the reply tone table (0..17; 18 = not recognised).
    int32_t VendrakosReplyChan() const { return m_VendrakosReplyChan; }
    void setVendrakosReplyChan(int32_t v) { m_VendrakosReplyChan = v; }

    // Channel code and tone row of the second reply, worked out on every block encode.
    int16_t SecondChannelCode() const { return m_SecondChannelCode; }
    int32_t SecondReplyChan() const { return m_SecondReplyChan; }

    // The serial-link channel number that puts the transponder into the Vendrakos tone or
    // spanwave scheme.
    int16_t HPRChan_MakeVendrakosToneOrSW() const { return 10; }
    // This class leaves the status bar alone.
    QString StatusBarText() const { return QString(); }

    // Spanwave firmware: codes 380 to 452.
    bool EnableOK(int16_t intFWVersion) const;
    void DefineNavSchemes(int16_t intFWVersion);

    // Command address: address code and channel code as one four-digit text.
    bool CmdAddressIsOK() const;
    int32_t CmdAddressColor() const;
    QString CmdAddressToolTip() const;
    // "0401" for address 4 and channel 1, or "Invalid".
    QString CmdAddressString() const;
    // Three or four digits: the last two are the channel code, the rest the address code.
    // Anything else makes both codes -1.
    void setCmdAddressString(const QString& text);

    static QString VendrakosIntChanString(int32_t ChanRef);
    static QString VendrakosReplyChanString(int32_t ChanRef);

    // Frames. A fault while building a frame is thrown as AppError to the caller: the
    // parameter block needs both Vendrakos channels in 0..18 (9, subscript out of range),
    // and a code that cannot be stored in its bytes is refused (5).
    Encoded ReadEncode_SpanwaveCodeWord();
    Encoded ReadEncode_SpanwaveParams();
    Encoded WriteEncode_SWCodeword();
    Encoded WriteEncode_SWParams();

    // Decodes use the first intNumOfRxBytes bytes of the reply. They return 0, or 31 after
    // reporting a fault (such as a reply too short for the record).
    int16_t ReadDecode_SpanwaveCodeWord(const QByteArray& strReply, int16_t intNumOfRxBytes);
    int16_t ReadDecode_SpanwaveParams(const QByteArray& strReply, int16_t intNumOfRxBytes);
    // 0 for the acknowledgement "?", otherwise 21.
    int16_t WriteDecode(const QByteArray& strReply, int16_t intNumOfRxBytes);

    // The 16-bit codeword of the current settings (throws AppError 5 when a code does not
    // fit its field).
    uint16_t Codeword() const;
    // The 20-byte parameter block of the current settings; recomputes the second reply.
    QByteArray ParameterBlock();

    // The faults reported since the last call, for the caller to show.
    QList<Notice> TakeNotices() { return m_notices.take(); }

private:
    bool AddressCodeIsOK() const;
    bool ChannelCodeIsOK() const;
    int32_t CodeRowFor(int32_t c) const;
    int32_t FrequencyStepFor(int32_t c) const;

    int32_t m_NavScheme = 0;
    int32_t m_ChanType = 0;
    int32_t m_ReplyType = 0;
    int32_t m_SpanwaveType = 0;
    int32_t m_SpanwaveBand = 0;
    int16_t m_AddressCode = 0;
    int16_t m_ChannelCode = 0;
    int32_t m_VendrakosIntChan = 0;
    int32_t m_VendrakosReplyChan = 0;
    int16_t m_SecondChannelCode = 0;
    int32_t m_SecondReplyChan = 0;
    Notices m_notices;
};
