program Bare;

{$APPTYPE CONSOLE}

uses
  System.SysUtils,
  CodeSiteLogging,
  BareWork in 'BareWork.pas',
  BareGone in 'BareGone.pas';

begin
  DoWork(ParamStr(1));
end.
