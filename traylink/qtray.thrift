// The suite's tray interface: QTrayService is served by the suite's tray service on its
// pipe; QTrayClient is what every client serves on a callback pipe of its own. The installer
// calls RegisterClient, SetAuthKey, stopService and SendMsg2Users only; the rest are listed
// so that the method order and the structures match the service's.
namespace cpp qtray

struct QTrayUSERINFO {
  1: i32 cbSize,
  2: i32 dwUserid,
  3: string szPartnerID,
  4: string szComputerID,
}

struct QFileTime {
  1: i32 dwLowDateTime,
  2: i32 dwHighDateTime,
}

struct QEventInfo {
  1: i32 cbSize,
  2: i32 nRef,
  3: i32 dwEventID,
  4: i32 dwEventType,
  5: i32 dwProcessId,
  6: QFileTime tEventTime,
  7: i32 dwSessionId,
  8: i32 dwResult,
  9: i32 dwFlags,
  10: string u8StrSource,
  11: string u8StrTarget,
  12: string u8StrProcess,
  13: string u8StrDetail,
  14: string u8StrRule,
  15: string u8StrExtra,
}

struct QCopyData {
  1: string cbMD5,
  2: i32 dwFileSize,
  3: bool bBlock,
}

struct QWndCopyData {
  1: i32 dwMsgID,
  2: i32 dwBufferSize,
  3: string blobBuffer,
}

struct QLaunchProcCopyData {
  1: i32 Pid,
  2: i32 Integrity_Level,
  3: bool bSrvSession,
  4: string u8StrFile,
  5: string u8StrCmd,
}

struct QRegResult {
  1: i32 iResult,
  2: i32 iAccepted,
  3: i32 iReserved,
}

struct TraySrvArg {
  1: i32 iType,
  2: i32 iValue,
  3: string u8StrData,
}

service QTrayService {
  QRegResult RegisterClient(1: string u8StrClientPipe, 2: i32 iPid, 3: i32 i32PipePortHandle,
                            4: i32 i32ClientType),
  i32 SetAuthKey(1: i32 iPID, 2: i32 iAuthKey),
  i32 AttachMessage(1: i32 iPid, 2: i32 iMsgId),
  i32 AddEventLog(1: QEventInfo stEvent),
  i32 GetAutoliveState(),
  QTrayUSERINFO GetUserInfo(),
  i32 QueryClientObject(1: i32 iPid, 2: i32 iClientType),
  i32 OnMessage(1: i32 iMsgId, 2: i32 wParam, 3: i32 lParam),
  i32 AVMessageToSrv(1: i32 iMsgId, 2: string u8StrData),
  i32 TestValue(1: i32 iValue, 2: i32 iAuthKey),
  bool ping(),
  i32 HipsFnCallBack(1: i32 iFunction, 2: string u8StrData),
  bool setAppMonState2Srv(1: i32 iState),
  bool setDrvMonState2Srv(1: i32 iState),
  bool setSBNetworkState2Srv(1: i32 iState),
  bool setCommonState2Srv(1: i32 iType, 2: i32 iState),
  bool stopService(),
  i32 sendMsg2Srv(1: i32 iMsgId, 2: i32 wParam, 3: i32 lParam),
  i32 sendMsg2SrvEx(1: i32 iMsgId, 2: TraySrvArg stArg),
  i32 sendTrayData2Srv(1: string u8StrKey, 2: string u8StrData),
  i32 sendSBLaunchData2Srv(1: QLaunchProcCopyData stData),
  i32 sendCMD2Srv(1: i32 iCmd, 2: string u8StrArgs),
  i32 UDiskMessageToSrv(1: i32 iMsgId, 2: string u8StrDrive),
  i32 ReplyMessage2Srv(1: i32 iMsgId, 2: i32 iReply),
  i32 sendWndCopyDataMsg2Srv(1: string strClass, 2: string strWnd, 3: QWndCopyData stCopyData),
  i32 sendLaunchProcData2Srv(1: QLaunchProcCopyData stData),
  i32 ScanMessageToSrv(1: i32 iMsgId, 2: QCopyData stData),
  i32 SendMsg2Users(1: i32 iSessionFrom, 2: string strClass, 3: string strWnd, 4: i32 iMsgId,
                    5: i32 wParam, 6: i32 lParam, 7: QWndCopyData stCopyData),
}

service QTrayClient {
  bool SetTrayIcon(1: i32 iIconId),
  bool SetTipText(1: string u8StrTip),
  bool ShowBallon(1: string u8StrTitle, 2: string u8StrText, 3: i32 iTimeout, 4: i32 iFlags),
  i32 SkinMessageBox(1: string u8StrText, 2: string u8StrCaption, 3: i32 iType),
  void SetTrayData(1: string u8StrKey, 2: string u8StrData),
  string GetTrayData(1: string u8StrKey),
  i32 AVMessageToCli(1: i32 iMsgId, 2: string u8StrData),
  i32 TestValueClient(1: i32 iValue, 2: i32 iAuthKey),
  bool HipsCreateNotifyWnd(1: i32 iType, 2: string u8StrData),
  i32 SetAuthKey(1: i32 iPID, 2: i32 iAuthKey),
  i32 PostMessage(1: i32 iMsgId, 2: i32 wParam, 3: i32 lParam),
  i32 SendMessage(1: i32 iMsgId, 2: i32 wParam, 3: i32 lParam),
  i32 UDiskMessageToCli(1: i32 iMsgId, 2: string u8StrDrive),
  i32 PostCopyDataMessage(1: string strClass, 2: QWndCopyData stCopyData),
  i32 ScanMessageToCli(1: i32 iMsgId, 2: QCopyData stData),
}
