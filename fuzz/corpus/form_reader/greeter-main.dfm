object frmGreeter: TfrmGreeter
  Left = 0
  Top = 0
  Caption = 'Greeter'
  ClientHeight = 120
  ClientWidth = 320
  object lblGreeting: TLabel
    Left = 16
    Top = 80
    Width = 3
    Height = 13
  end
  object Edit1: TEdit
    Left = 16
    Top = 16
    Width = 200
    Height = 21
    TabOrder = 0
  end
  object btnGreet: TButton
    Left = 224
    Top = 14
    Width = 75
    Height = 25
    Caption = 'Greet'
    TabOrder = 1
    OnClick = btnGreetClick
  end
end
