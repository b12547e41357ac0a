program Configured;

uses
  CodeSiteLogging,
  ConfiguredMain in 'ConfiguredMain.pas';

begin
  Count(3);
end.
