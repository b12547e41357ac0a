program Encoded;

uses
  Umlauts in 'Umlauts.pas',
  Kanji in 'Kanji.pas';

begin
end.
